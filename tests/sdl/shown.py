"""The window's presentation rule, told plainly for the window tests: either
screen fills the largest 4:3 area of the window, centred, black around;
each screen pixel is repeated by the largest whole number that fits on each
axis and the result filtered linearly to the area (by area where the area
is smaller than the screen)."""


def area(w, h):
    """x, y, width, height of the 4:3 area of a w x h window."""
    if w * 3 > h * 4:
        ph, pw = h, (h * 4 + 1) // 3
    else:
        pw, ph = w, (w * 3 + 2) // 4
    return (w - pw) // 2, (h - ph) // 2, pw, ph


def weights(n, m, p, drop=0):
    """Shown pixel p of m showing n source pixels: {source: weight}.  With
    `drop`, shown narrower than the source, every drop-th source pixel (the
    text cells' ninth dot) is left out first."""
    if drop and m < n:
        kept = weights(n - n // drop, m, p)
        return {i // (drop - 1) * drop + i % (drop - 1): wgt for i, wgt in kept.items()}
    out = {}
    if m >= n:
        k = m // n
        rep = n * k
        u = min(max((p + 0.5) * rep / m - 0.5, 0.0), rep - 1.0)
        j0 = int(u)
        f = u - j0
        j1 = min(j0 + 1, rep - 1)
        out[j0 // k] = out.get(j0 // k, 0.0) + 1.0 - f
        out[j1 // k] = out.get(j1 // k, 0.0) + f
    else:
        lo, hi = p * n / m, (p + 1) * n / m
        for i in range(int(lo), min(n, int(hi) + 1)):
            share = min(hi, i + 1) - max(lo, i)
            if share > 0:
                out[i] = share * m / n
    return out


def centres(sw, sh, w, h, drop=0):
    """For each source pixel (by rows), the window pixel under its centre
    and the rule's weights there: (x, y, {(sx, sy): weight}).  Columns left
    out (`drop`, as weights) have their neighbour's place."""
    x0, y0, pw, ph = area(w, h)
    across = []
    kept = sw - sw // drop if drop and pw < sw else sw
    for i in range(sw):
        k = i // drop * (drop - 1) + min(i % drop, drop - 2) if kept != sw else i
        dx = (2 * k + 1) * pw // (2 * kept)
        across.append((x0 + dx, weights(sw, pw, dx, drop)))
    out = []
    for j in range(sh):
        dy = (2 * j + 1) * ph // (2 * sh)
        down = weights(sh, ph, dy)
        out.append([(x, y0 + dy, {(sx, sy): wx * wy for sx, wx in a.items() for sy, wy in down.items()})
                    for x, a in across])
    return out


def mixed(mix, at):
    """The colour the weights `mix` give over source colours at(x, y), or
    None where a pixel taken is not known."""
    total = [0.0, 0.0, 0.0]
    for (x, y), wgt in mix.items():
        if wgt < 1e-9:
            continue
        c = at(x, y)
        if c is None:
            return None
        for k in range(3):
            total[k] += wgt * c[k]
    return tuple(total)
