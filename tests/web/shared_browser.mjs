// The site and the browser a browser test file shares among its tests:
// served and launched before the first, closed after the last.
import { before, after } from 'node:test';
import { ServeSite, LaunchBrowser, FreshPage, kSite } from './harness.mjs';

// `ready` is handed the served site and the browser once both are up.
// Returns an opener of a fresh page at an address of the site.
export function ShareSiteAndBrowser(ready) {
  let site;
  let browser;
  before(async () => {
    site = await ServeSite(kSite);
    browser = await LaunchBrowser();
    ready(site, browser);
  });
  after(async () => {
    await browser?.close();
    await site?.close();
  });
  return (query, options) => FreshPage(browser, `${site.url}${query}`, options);
}
