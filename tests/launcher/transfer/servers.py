# servers.py: the loopback servers of the transfer tests, started by the
# tests with /usr/bin/python3 (Debian's python3-pyftpdlib and python3-openssl
# live there) and stopped by them. Each prints its port on the first line of
# standard output once it listens, then serves until it is terminated.
#   servers.py ftp ROOT USER PASSWORD [--tls CERTDIR]
#       pyftpdlib on 127.0.0.1, ROOT as the user's home (read and write).
#       --tls: a throwaway self-signed certificate for 127.0.0.1 is made in
#       CERTDIR (cert.pem, key.pem) and TLS is required on the control and
#       data connections, so a logon without TLS fails.
#   servers.py http
#       /tkodll/tkoapi.dll -> 200 "OK"; /big -> 200 with 600 bytes;
#       every other path -> 404.
import os
import sys


def make_certificate(directory):
    from OpenSSL import crypto
    key = crypto.PKey()
    key.generate_key(crypto.TYPE_RSA, 2048)
    cert = crypto.X509()
    cert.get_subject().CN = "127.0.0.1"
    cert.set_serial_number(1)
    cert.gmtime_adj_notBefore(-60)
    cert.gmtime_adj_notAfter(24 * 3600)
    cert.set_issuer(cert.get_subject())
    cert.set_pubkey(key)
    cert.add_extensions([
        crypto.X509Extension(b"subjectAltName", False, b"IP:127.0.0.1"),
        crypto.X509Extension(b"basicConstraints", True, b"CA:TRUE"),
    ])
    cert.sign(key, "sha256")
    cert_path = os.path.join(directory, "cert.pem")
    key_path = os.path.join(directory, "key.pem")
    with open(cert_path, "wb") as f:
        f.write(crypto.dump_certificate(crypto.FILETYPE_PEM, cert))
    with open(key_path, "wb") as f:
        f.write(crypto.dump_privatekey(crypto.FILETYPE_PEM, key))
    return cert_path, key_path


def serve_ftp(args):
    import logging
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler
    from pyftpdlib.servers import FTPServer
    logging.basicConfig(level=logging.DEBUG if os.environ.get("FTP_SERVER_LOG") else logging.CRITICAL)
    root, user, password = args[0], args[1], args[2]
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmwMT")
    if len(args) >= 5 and args[3] == "--tls":
        cert_path, key_path = make_certificate(args[4])
        from pyftpdlib.handlers import TLS_DTPHandler

        class EarlyHandshakeDTP(TLS_DTPHandler):
            # libcurl starts the data connection's TLS handshake as soon as
            # it connects, before the transfer command (as vsftpd and
            # ProFTPD accept); pyftpdlib would take the early bytes for a
            # hang-up and close the connection.
            def readable(self):
                if self._ssl_accepting or self._ssl_want_read:
                    return True
                return super().readable()

        handler = TLS_FTPHandler
        handler.dtp_handler = EarlyHandshakeDTP
        handler.certfile = cert_path
        handler.keyfile = key_path
        handler.tls_control_required = True
        handler.tls_data_required = True
    else:
        handler = FTPHandler
    handler.authorizer = authorizer
    handler.passive_ports = None
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever()


def serve_http():
    from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

    class Handler(BaseHTTPRequestHandler):
        def do_GET(self):
            if self.path == "/tkodll/tkoapi.dll":
                body = b"OK"
            elif self.path == "/big":
                body = bytes((b"0123456789"[i % 10] for i in range(600)))
            else:
                self.send_error(404)
                return
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    if sys.argv[1] == "ftp":
        serve_ftp(sys.argv[2:])
    else:
        serve_http()
