#!/usr/bin/env python3
"""Serves a site folder on 127.0.0.1 as tools/web.sh does: each file with its
type, and its .br or .gz copy (beside it, from the build) when the browser
accepts that encoding, with Content-Encoding and Vary: Accept-Encoding.
Every response asks the browser to check again, which an unchanged file
answers with 304 by its ETag (the service worker keeps the site for offline
use).
  tools/serve.py FOLDER [PORT]    (PORT 0: any free port; the address is printed)
"""
import http.server
import os
import sys

TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.webmanifest': 'application/manifest+json',
    '.svg': 'image/svg+xml',
    '.png': 'image/png',
}
# Preferred first: brotli is the smaller.
ENCODINGS = (('br', '.br'), ('gzip', '.gz'))


def Accepted(header):
    """The codings of an Accept-Encoding header that are not refused (q=0)."""
    codings = set()
    for part in header.split(','):
        name, _, params = part.partition(';')
        q = params.replace(' ', '')
        try:
            if q.startswith('q=') and float(q[2:]) == 0:
                continue
        except ValueError:
            continue
        codings.add(name.strip().lower())
    return codings


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'  # one connection for the page's files

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not self.path.split('?', 1)[0].endswith('/'):
                return super().send_head()  # the redirect to the folder's /
            path = os.path.join(path, 'index.html')
        kind = TYPES.get(os.path.splitext(path)[1])
        if kind is None or not os.path.isfile(path):
            return super().send_head()
        accepted = Accepted(self.headers.get('Accept-Encoding', ''))
        coding, body = None, path
        for name, suffix in ENCODINGS:
            if (name in accepted or '*' in accepted) and os.path.isfile(path + suffix):
                coding, body = name, path + suffix
                break
        stream = open(body, 'rb')
        try:
            status = os.fstat(stream.fileno())
            tag = f'"{status.st_size:x}-{status.st_mtime_ns:x}"'
            fresh = tag in [t.strip() for t in self.headers.get('If-None-Match', '').split(',')]
            self.send_response(304 if fresh else 200)
            self.send_header('ETag', tag)
            if not fresh:
                self.send_header('Content-Type', kind)
                self.send_header('Content-Length', str(status.st_size))
            if coding:
                self.send_header('Content-Encoding', coding)
            self.send_header('Vary', 'Accept-Encoding')
            self.send_header('Cache-Control', 'no-cache')
            self.end_headers()
            if fresh:
                stream.close()
                return None
            return stream
        except BaseException:
            stream.close()
            raise

    def log_message(self, format, *args):
        if os.environ.get('FL_SERVE_QUIET') != '1':
            super().log_message(format, *args)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit('usage: tools/serve.py FOLDER [PORT]')
    folder = os.path.realpath(sys.argv[1])
    port = int(sys.argv[2]) if len(sys.argv) == 3 else 8000

    def handler(*args, **kwargs):
        return Handler(*args, directory=folder, **kwargs)

    server = http.server.ThreadingHTTPServer(('127.0.0.1', port), handler)
    print(f'serving http://127.0.0.1:{server.server_address[1]}/ (Ctrl+C stops)', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
