#!/bin/sh
# The Debian packages the window tests need besides the build's own
# (libsdl2-dev): a private X server, keys sent to it, X queries,
# screenshots and their comparison, and Python for the picture and sound
# checks (it also reaches libX11 directly to close a window).
echo xvfb xdotool x11-utils imagemagick python3 libx11-6
