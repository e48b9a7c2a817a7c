# A client on 127.0.0.1 for the accept tests; ends by itself within 15 s.
#   stream PORT    connects, sends two lines, prints what comes back until
#                  the engine's reply holds "pong", then closes
#   datagram PORT  from a port of its own sends "hello" and then "again",
#                  printing each answer (the engine must answer to the
#                  port the datagram came from)
import os, socket, sys, threading

threading.Timer(15, lambda: os._exit(3)).start()
mode, port = sys.argv[1], int(sys.argv[2])
if mode == "stream":
    c = socket.create_connection(("127.0.0.1", port), timeout=10)
    c.sendall(b"ping one\r\nping two\n")
    reply = b""
    while b"pong" not in reply:
        piece = c.recv(100)
        if not piece:
            break
        reply += piece
    c.close()
    print("client got", reply, flush=True)
else:
    c = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    c.bind(("127.0.0.1", 0))
    c.settimeout(10)
    answers = []
    for text in (b"hello", b"again"):
        c.sendto(text, ("127.0.0.1", port))
        answers.append(c.recvfrom(100)[0])
    print("client got", answers, flush=True)
os._exit(0)
