// FTP sessions for the tests: each FtpPeer is one Python ftplib client in a
// child process, driven line by line (see ftp_peer.py).

import { spawn } from "node:child_process";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import readline from "node:readline";

const PEER = join(dirname(fileURLToPath(import.meta.url)), "ftp_peer.py");
const PYTHON = process.env.PYTHON3 || "/usr/bin/python3";

export class FtpPeer {
  constructor(port) {
    this.child = spawn(PYTHON, [PEER, "127.0.0.1", String(port)], { stdio: ["pipe", "pipe", "inherit"] });
    this.answers = [];
    this.waiting = [];
    this.downloadDone = new Promise((resolve) => (this.resolveDownload = resolve));
    this.exited = new Promise((resolve) => this.child.on("exit", resolve));
    readline.createInterface({ input: this.child.stdout }).on("line", (line) => this.onLine(line));
  }

  onLine(line) {
    const message = JSON.parse(line);
    if (message.event === "download-done") {
      this.resolveDownload(message);
      return;
    }
    const next = this.waiting.shift();
    if (next) next(message);
    else this.answers.push(message);
  }

  send(command) {
    return new Promise((resolve) => {
      this.waiting.push(resolve);
      this.child.stdin.write(command + "\n");
    });
  }

  // Connects and, with a user, logs in; throws when the server refuses.
  static async login(port, user = "alice", password = "secret") {
    const peer = new FtpPeer(port);
    const greeting = await peer.send("connect");
    if (!greeting.ok) throw new Error(`FTP connect refused: ${greeting.text}`);
    const login = await peer.send(`login ${user} ${password}`);
    if (!login.ok) throw new Error(`FTP login refused: ${login.text}`);
    return peer;
  }

  // Connects only; resolves to the greeting answer (ok false when refused).
  static async greeting(port) {
    const peer = new FtpPeer(port);
    const answer = await peer.send("connect");
    await peer.end();
    return answer;
  }

  download(path) {
    return this.send(`download ${path}`);
  }

  upload(path, bytes) {
    return this.send(`upload ${path} ${bytes}`);
  }

  noop(count) {
    return this.send(`noop ${count}`);
  }

  quote(line) {
    return this.send(`quote ${line}`);
  }

  quit() {
    return this.send("quit");
  }

  // Closes stdin and waits for the client to end (connections dropped).
  async end() {
    this.child.stdin.end();
    await this.exited;
  }
}
