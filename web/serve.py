#!/usr/bin/env python3
"""Serves the page's static files (make serve-web): Python's http.server on 127.0.0.1.

    web/serve.py DIR [PORT] [--log]   PORT 0 picks a free one (the default is 8017);
                                      --log names each file served on standard error

The first line printed is the page's address. Static files only: the page needs no
headers of its own (no cross-origin isolation), so any static host serves it the same way,
given the .wasm type below.
"""
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript', '.KOV': 'application/octet-stream'}

    log = False

    def log_message(self, *args):  # quiet: tests read the first line only
        pass

    def log_request(self, code='-', size='-'):
        if self.log:
            print(f'{code} {self.path}', file=sys.stderr, flush=True)


def main():
    args = [a for a in sys.argv[1:] if a != '--log']
    Handler.log = '--log' in sys.argv
    if not args:
        sys.exit(__doc__)
    port = int(args[1]) if len(args) > 1 else 8017
    handler = functools.partial(Handler, directory=args[0])
    with http.server.ThreadingHTTPServer(('127.0.0.1', port), handler) as server:
        print(f'http://127.0.0.1:{server.server_address[1]}/', flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == '__main__':
    main()
