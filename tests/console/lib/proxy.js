// An HTTP relay in front of the console whose connections the test can cut
// and restore, to show how the page lives through a lost connection. It
// passes requests on with the console's own Host (the console refuses
// other hosts) and streams the answers, event streams included.

import http from "node:http";

export class CuttableRelay {
  constructor(targetPort) {
    this.targetPort = targetPort;
    this.sockets = new Set();
    this.refusing = false;
    this.server = http.createServer((req, res) => this.relay(req, res));
    this.server.on("connection", (socket) => {
      if (this.refusing) {
        socket.destroy();
        return;
      }
      this.track(socket);
    });
  }

  track(socket) {
    this.sockets.add(socket);
    socket.on("close", () => this.sockets.delete(socket));
    socket.on("error", () => {});
  }

  listen(port) {
    return new Promise((resolve) => this.server.listen(port, "127.0.0.1", resolve));
  }

  relay(req, res) {
    const upstream = http.request(
      {
        host: "127.0.0.1",
        port: this.targetPort,
        method: req.method,
        path: req.url,
        headers: { ...req.headers, host: `127.0.0.1:${this.targetPort}` },
      },
      (answer) => {
        res.writeHead(answer.statusCode, answer.headers);
        answer.pipe(res);
      },
    );
    upstream.on("socket", (socket) => this.track(socket));
    upstream.on("error", () => res.destroy());
    res.on("close", () => upstream.destroy());
    req.pipe(upstream);
  }

  // Drops every connection and refuses new ones until restore().
  cut() {
    this.refusing = true;
    for (const socket of this.sockets) socket.destroy();
  }

  restore() {
    this.refusing = false;
  }

  close() {
    this.cut();
    return new Promise((resolve) => this.server.close(resolve));
  }
}
