#!/usr/bin/env python3
"""Serves the page's static files (make serve-web): Python's http.server on 127.0.0.1.

    web/serve.py DIR [PORT] [--log]   PORT 0 picks a free one (the default is 8017);
                                      --log names each file served on standard error

The first line printed is the page's address. Static files only: the page needs no
headers of its own (no cross-origin isolation), so any static host serves it the same way,
given the .wasm type below. Files are sent gzip-compressed to a browser that takes it, as a
host should (README.md, "Hosting"): the page is a third of its size that way.
"""
import email.utils
import errno
import functools
import gzip
import http.server
import io
import os
import sys

COMPRESSED_TYPES = ('text/', 'application/wasm', 'application/javascript', 'application/manifest+json')


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript', '.KOV': 'application/octet-stream',
                      '.webmanifest': 'application/manifest+json'}

    log = False
    compressed = {}  # path -> (mtime, size, gzip bytes)

    def log_message(self, *args):  # quiet: tests read the first line only
        pass

    def log_request(self, code='-', size='-'):
        if self.log:  # one write a line: the server's threads do not split each other's lines
            sys.stderr.write(f'{code} {self.path}\n')
            sys.stderr.flush()

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not self.path.split('?')[0].endswith('/'):
                return super().send_head()  # the redirect to the folder's address
            path = os.path.join(path, 'index.html')
        kind = self.guess_type(path)
        if ('gzip' not in self.headers.get('Accept-Encoding', '') or not os.path.isfile(path)
                or not kind.startswith(COMPRESSED_TYPES)):
            return super().send_head()
        stat = os.stat(path)
        since = self.headers.get('If-Modified-Since')
        if since:
            try:
                if int(stat.st_mtime) <= email.utils.parsedate_to_datetime(since).timestamp():
                    self.send_response(304)
                    self.send_header('Vary', 'Accept-Encoding')
                    self.end_headers()
                    return None
            except (TypeError, ValueError):
                pass
        kept = self.compressed.get(path)
        if not kept or kept[:2] != (stat.st_mtime, stat.st_size):
            with open(path, 'rb') as file:
                kept = (stat.st_mtime, stat.st_size, gzip.compress(file.read(), 9, mtime=0))
            self.compressed[path] = kept
        body = kept[2]
        self.send_response(200)
        self.send_header('Content-Type', kind)
        self.send_header('Content-Encoding', 'gzip')
        self.send_header('Vary', 'Accept-Encoding')
        self.send_header('Content-Length', str(len(body)))
        self.send_header('Last-Modified', self.date_time_string(stat.st_mtime))
        self.end_headers()
        return io.BytesIO(body)


class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        if not isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
            super().handle_error(request, client_address)  # a browser that stopped a load: not an error


def main():
    args = [a for a in sys.argv[1:] if a != '--log']
    Handler.log = '--log' in sys.argv
    if not args:
        sys.exit(__doc__)
    port = int(args[1]) if len(args) > 1 else 8017
    handler = functools.partial(Handler, directory=args[0])
    try:
        server = Server(('127.0.0.1', port), handler)
    except OSError as error:
        if error.errno == errno.EADDRINUSE:
            sys.exit(f'serve: port {port} on 127.0.0.1 is taken (another server runs there?); '
                     f'choose another: make serve-web PORT={port + 1}')
        sys.exit(f'serve: cannot serve on 127.0.0.1:{port}: {error.strerror}')
    with server:
        print(f'http://127.0.0.1:{server.server_address[1]}/', flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == '__main__':
    main()
