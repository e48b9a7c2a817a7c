# Serves a directory over HTTP on 127.0.0.1 for the url tests: prints
# "port N" once listening and ends by itself after 20 seconds.
import functools, http.server, sys, threading

handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
server = http.server.HTTPServer(("127.0.0.1", 0), handler)
threading.Timer(20, server.shutdown).start()
print("port", server.server_address[1], flush=True)
server.serve_forever()
