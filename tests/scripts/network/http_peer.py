# An HTTP/1.0 server on 127.0.0.1 for the URL tests: prints "port N" once
# listening, then for each request the exact bytes received (as Python
# bytes, the port written PORT), and ends after COUNT requests or 15 s.
#   /page   "hello" with its Content-Length
#   /echo   "posted:" and the request body, ended by closing
#   /stall  never answers (held for 2 s after the last request)
import os, socket, sys, threading, time

threading.Timer(15, lambda: os._exit(3)).start()
count = int(sys.argv[1])
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(8)
port = listener.getsockname()[1]
print("port", port, flush=True)
stalled = []
for _ in range(count):
    conn, _ = listener.accept()
    conn.settimeout(10)
    data = b""
    while b"\r\n\r\n" not in data:
        piece = conn.recv(4096)
        if not piece:
            break
        data += piece
    head, _, body = data.partition(b"\r\n\r\n")
    for line in head.split(b"\r\n"):
        if line.lower().startswith(b"content-length:"):
            while len(body) < int(line.split(b":")[1]):
                body += conn.recv(4096)
    print("request", (head + b"\r\n\r\n" + body).replace(str(port).encode(), b"PORT"), flush=True)
    path = head.split(b" ")[1]
    if path.endswith(b"/stall"):
        stalled.append(conn)
        continue
    if path.endswith(b"/echo"):
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nposted:" + body)
    else:
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello")
    conn.close()
if stalled:
    time.sleep(2)
os._exit(0)
