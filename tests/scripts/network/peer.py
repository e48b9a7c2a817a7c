# A TCP peer on 127.0.0.1 for the socket tests: prints "port N" once
# listening, serves one connection as the mode says, prints what it
# received (as Python bytes) when the connection ends, and ends by itself
# within 15 seconds whatever the engine does.
#   lines    sends lines with CR LF and LF ends, items and words, then
#            reads until "bye" arrives and closes
#   silent   sends nothing and waits for the engine to close
#   trickle  sends "slow line\n" a byte every 0.15 s, then closes
#   flood    sends 12 MiB and then closes, however slowly they are read
#   udp      a UDP peer: answers two datagrams with "echo " and each one
import os, socket, sys, threading, time

threading.Timer(15, lambda: os._exit(3)).start()
mode = sys.argv[1]
if mode == "udp":
    u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    u.bind(("127.0.0.1", 0))
    print("port", u.getsockname()[1], flush=True)
    u.settimeout(10)
    got = []
    for _ in range(2):
        data, sender = u.recvfrom(100)
        got.append(data)
        u.sendto(b"echo " + data, sender)
    print("received", got, flush=True)
    os._exit(0)
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
print("port", listener.getsockname()[1], flush=True)
listener.settimeout(10)
conn, _ = listener.accept()
conn.settimeout(10)
received = b""


def take_until(mark):
    global received
    while mark not in received:
        piece = conn.recv(4096)
        if not piece:
            return
        received += piece


if mode == "lines":
    conn.sendall(b"one\r\ntwo\nthree\nfour\nred,green,blue,rest\nalpha beta gamma\nEND")
    take_until(b"bye")
elif mode == "silent":
    take_until(b"never sent")
elif mode == "trickle":
    for byte in b"slow line\n":
        conn.sendall(bytes([byte]))
        time.sleep(0.15)
elif mode == "flood":
    block = b"x" * 65536
    try:
        for _ in range(192):
            conn.sendall(block)
    except OSError:
        pass
conn.close()
print("received", received, flush=True)
os._exit(0)
