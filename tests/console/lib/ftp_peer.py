"""A real FTP client (Python's ftplib) driven line by line from a test.

Usage: ftp_peer.py HOST PORT. Each line on standard input is one command;
each answer is one JSON line on standard output:
  connect               -> {"ok": true, "text": greeting}
  login USER PASSWORD   -> {"ok": true, "text": reply}
  download PATH         -> {"ok": true, "text": "started"}, later
                           {"event": "download-done", "bytes": n, "ok": bool, "text": ...}
  noop COUNT            -> {"ok": true, "text": last reply}
  upload PATH BYTES     -> {"ok": true, "text": reply} (STOR of BYTES bytes)
  quote LINE            -> {"ok": true, "text": reply} (any command line)
  quit                  -> {"ok": true, "text": reply}
  close                 -> {"ok": true} (drops the connections without QUIT)
A refused command answers {"ok": false, "text": the server's reply or error}.
"""

import ftplib
import io
import json
import sys
import threading

HOST, PORT = sys.argv[1], int(sys.argv[2])
out_lock = threading.Lock()


def emit(**fields):
    with out_lock:
        sys.stdout.write(json.dumps(fields) + "\n")
        sys.stdout.flush()


def download(ftp, path):
    received = 0

    def count(block):
        nonlocal received
        received += len(block)

    try:
        reply = ftp.retrbinary("RETR " + path, count, blocksize=8192)
        emit(event="download-done", ok=True, bytes=received, text=reply)
    except (ftplib.all_errors + (ValueError,)) as error:
        emit(event="download-done", ok=False, bytes=received, text=str(error))


def main():
    ftp = None
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        command, args = words[0], words[1:]
        try:
            if command == "connect":
                ftp = ftplib.FTP()
                emit(ok=True, text=ftp.connect(HOST, PORT, timeout=60))
            elif command == "login":
                emit(ok=True, text=ftp.login(args[0], args[1]))
            elif command == "download":
                threading.Thread(target=download, args=(ftp, args[0]), daemon=True).start()
                emit(ok=True, text="started")
            elif command == "upload":
                data = io.BytesIO(b"u" * int(args[1]))
                emit(ok=True, text=ftp.storbinary("STOR " + args[0], data))
            elif command == "noop":
                reply = ""
                for _ in range(int(args[0])):
                    reply = ftp.voidcmd("NOOP")
                emit(ok=True, text=reply)
            elif command == "quote":
                emit(ok=True, text=ftp.sendcmd(line.strip()[len("quote "):]))
            elif command == "quit":
                emit(ok=True, text=ftp.quit())
            elif command == "close":
                if ftp is not None:
                    ftp.close()
                emit(ok=True, text="")
            else:
                emit(ok=False, text="unknown command " + command)
        except (ftplib.all_errors + (ValueError, AttributeError)) as error:
            emit(ok=False, text=str(error))


if __name__ == "__main__":
    main()
