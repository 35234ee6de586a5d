// Starts the real tovrik binary with its web console on a temporary
// configuration and FTP root, and watches its standard output.

import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");
export const TOVRIK_BIN = process.env.TOVRIK_BIN || path.join(REPO_ROOT, "build", "tovrik");
export const PASSWORD = "console-secret";
const STARTED = "Starting FTP Server...";
const FTP_ONLINE = /FTP Server (on-line: |listening on port)/;

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function formatIni(sections) {
  const lines = [];
  for (const [section, keys] of Object.entries(sections)) {
    lines.push(`[${section}]`);
    for (const [key, value] of Object.entries(keys)) if (value !== null && value !== undefined) lines.push(`${key}=${value}`);
    lines.push("");
  }
  return lines.join("\n");
}

// crypt(3) DES form of "secret" with salt "ab", the password of user alice.
const ALICE_PASSWORD = "abNANd1rDfiNc";

export class Tovrik {
  // sections: {SECTION: {Key: value}} merged over the defaults; password:
  // set a console password (else the server prints a token URL).
  constructor({ sections = {}, password = true } = {}) {
    this.dir = fs.mkdtempSync(path.join(os.tmpdir(), "tovrik-console-"));
    this.ftpRoot = path.join(this.dir, "ftproot");
    this.logPath = path.join(this.dir, "tovrik.log");
    this.configPath = path.join(this.dir, "TOVRIK.INI");
    this.sections = sections;
    this.password = password;
    this.stdoutText = "";
    this.process = null;
    this.exitCode = undefined;
    fs.mkdirSync(path.join(this.ftpRoot, "alice"), { recursive: true });
  }

  async writeConfig() {
    this.ftpPort = await freePort();
    this.consolePort = await freePort();
    const root = this.ftpRoot;
    const merged = {
      GLOBAL: {
        Version: "2.5.13.0",
        PortNr: this.ftpPort,
        Logfile: this.logPath,
        ConsoleAddress: "127.0.0.1",
        ConsolePort: this.consolePort,
      },
      "USER=anonymous": { HomeDir: root, Access1: `${root},RLP`, RelPaths: "YES" },
      "USER=alice": {
        Password: ALICE_PASSWORD,
        HomeDir: path.join(root, "alice"),
        Access1: `${path.join(root, "alice")},RWDLMCPAE`,
        RelPaths: "YES",
      },
    };
    for (const [section, keys] of Object.entries(this.sections)) merged[section] = { ...merged[section], ...keys };
    fs.writeFileSync(this.configPath, formatIni(merged));
    if (this.password) this.setPassword(PASSWORD);
  }

  // Stores the console password the way an operator does: the switch reads
  // one line from standard input when that is not a terminal.
  setPassword(password) {
    const run = spawnSync(TOVRIK_BIN, ["--console-password", this.configPath], {
      input: `${password}\n`,
      cwd: this.dir,
      timeout: 30000,
    });
    if (run.status !== 0) {
      throw new Error(`--console-password failed (${run.status}): ${run.stderr}${run.stdout}`);
    }
  }

  get consoleUrl() {
    return `http://127.0.0.1:${this.consolePort}`;
  }

  // The start-up URL with the token, printed when no password is set.
  get tokenUrl() {
    const match = /(http:\/\/127\.0\.0\.1:\d+\/\?token=[\w-]+)/.exec(this.stdoutText);
    return match ? match[1] : null;
  }

  // Starts the server; a start that fails is stopped (so no process is left
  // behind to keep node alive) and tried again on fresh ports, since a port
  // chosen free can be taken by another process before the server binds it.
  async start(attempts = 3) {
    for (let attempt = 1; ; attempt++) {
      try {
        return await this.startOnce();
      } catch (error) {
        await this.stop();
        if (attempt >= attempts) throw error;
      }
    }
  }

  async startOnce() {
    await this.writeConfig();
    this.stdoutText = "";
    this.exitCode = undefined;
    this.process = spawn(TOVRIK_BIN, [this.configPath], { cwd: this.dir, stdio: ["ignore", "pipe", "pipe"] });
    const out = fs.createWriteStream(path.join(this.dir, "stdout.txt"));
    this.process.stdout.on("data", (chunk) => {
      this.stdoutText += chunk.toString();
      out.write(chunk);
    });
    this.process.stderr.pipe(fs.createWriteStream(path.join(this.dir, "stderr.txt")));
    const child = this.process;
    this.exited = new Promise((resolve) =>
      child.on("exit", (code, signal) => {
        if (this.process === child) this.exitCode = code ?? signal;
        resolve(code ?? signal);
      }),
    );
    await this.waitForStdout(STARTED);
    await this.waitForStdout(FTP_ONLINE);
    await this.waitForStdout(new RegExp(`Web console: http://127\\.0\\.0\\.1:${this.consolePort}/`));
    return this;
  }

  running() {
    return this.process !== null && this.exitCode === undefined;
  }

  // Waits until standard output holds `pattern` (a string or RegExp).
  async waitForStdout(pattern, timeoutMs = 20000) {
    const found = () => (typeof pattern === "string" ? this.stdoutText.includes(pattern) : pattern.test(this.stdoutText));
    const deadline = Date.now() + timeoutMs;
    while (!found()) {
      if (this.exitCode !== undefined) throw new Error(`tovrik ended (${this.exitCode}) before printing ${pattern}:\n${this.stdoutText}`);
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${pattern} in tovrik's output:\n${this.stdoutText}`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }

  // Waits for the process to end by itself; resolves to its exit code.
  async waitForExit(timeoutMs = 20000) {
    let timer;
    const timeout = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error("tovrik did not end")), timeoutMs);
    });
    try {
      return await Promise.race([this.exited, timeout]);
    } finally {
      clearTimeout(timer);
    }
  }

  // SIGTERM (an orderly exit without asking); SIGKILL when it hangs.
  async stop() {
    if (!this.running()) return this.exitCode;
    this.process.kill("SIGTERM");
    try {
      return await this.waitForExit(10000);
    } catch {
      this.process.kill("SIGKILL");
      return this.exited;
    }
  }

  writeFile(relative, bytes) {
    const file = path.join(this.ftpRoot, relative);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, Buffer.alloc(bytes, 0x5a));
  }

  // Removes the temporary directory unless the test failed (kept to debug).
  cleanUp() {
    if (!this.running()) fs.rmSync(this.dir, { recursive: true, force: true });
  }
}
