#!/usr/bin/python3
"""A time-stamp server for a test, on the loopback only: each POSTed RFC 3161 query is answered
with what COMMAND prints when given the query on its standard input (an `openssl ts -reply`).

    timestamp_server.py PORT_FILE SECONDS COMMAND...

It listens on 127.0.0.1 on a port the system picks, writes that port to PORT_FILE once it
listens, and ends after SECONDS whatever happens, so that no test leaves it behind.
"""
import http.server
import os
import subprocess
import sys
import threading


class Stamper(http.server.BaseHTTPRequestHandler):
    reply = []  # not "command": the handler keeps the request's method there

    def do_POST(self):
        query = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        answer = subprocess.run(self.reply, input=query, capture_output=True, timeout=30,
                                check=False)
        if answer.returncode != 0 or not answer.stdout:
            sys.stderr.buffer.write(answer.stderr)
            self.send_error(500, "the time-stamp authority could not answer")
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(answer.stdout)))
        self.end_headers()
        self.wfile.write(answer.stdout)

    def log_message(self, fmt, *args):
        sys.stderr.write("timestamp server: " + fmt % args + "\n")


def main():
    port_file, seconds, command = sys.argv[1], float(sys.argv[2]), sys.argv[3:]
    Stamper.reply = command
    server = http.server.HTTPServer(("127.0.0.1", 0), Stamper)
    # os._exit: the end comes whatever a request being served is waiting for.
    threading.Timer(seconds, lambda: os._exit(3)).start()
    partial = port_file + ".part"
    with open(partial, "w", encoding="ascii") as out:
        out.write(f"{server.server_address[1]}\n")
    os.rename(partial, port_file)  # whole or absent for a reader that polls
    server.serve_forever()


if __name__ == "__main__":
    main()
