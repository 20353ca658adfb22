// What the receiver's tests share: lighttpd started on 127.0.0.1 with a configuration
// written in a temporary folder: the installed snippet (packaging/web/lighttpd.conf.in,
// its paths moved into the folder) serving a copy of the built page and the receiver,
// and URLs of the tests' own with other settings, each with its own inbox. As root the
// server runs as nobody, as a web server's CGI programs do, so a read-only inbox is one.
// Also: the records the tests send, and plain HTTP requests with every header in hand.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const sourceDir = path.resolve(here, '../..');
const asRoot = process.getuid?.() === 0;

export const recordSize = 522;

// A record the program could have written: the whole run's form, its handle replaced.
export function recordWithHandle(base, handle) {
  const record = Buffer.from(base);
  record.fill(0, 40, 66);
  record[40] = handle.length;
  record.write(handle, 41, 'latin1');
  return record;
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// Each test URL: /test/NAME/apply runs the receiver with these settings and an inbox
// of its own (inbox: false for none at all; readOnly: an inbox the receiver cannot write).
// The snippet's own /kovapply/apply has the recipe's settings and the inbox 'kovapply'.
export async function startServer({ receiver, page = null, urls = {} }) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'kovapply-receiver-'));
  fs.chmodSync(root, 0o755);
  const user = asRoot ? 'nobody' : os.userInfo().username;
  const chownToServer = (p) => { if (asRoot) execFileSync('chown', ['nobody', p]); };
  const mk = (...parts) => {
    const dir = path.join(root, ...parts);
    fs.mkdirSync(dir, { recursive: true, mode: 0o755 });
    return dir;
  };
  const docroot = mk('docroot');
  fs.writeFileSync(path.join(docroot, 'record.bin'), Buffer.alloc(recordSize, 0x41));  // the static file
  const www = mk('www');
  if (page) {
    // The page as a site copies it, its address for records set as the recipe says.
    for (const name of fs.readdirSync(page)) fs.copyFileSync(path.join(page, name), path.join(www, name));
    const index = path.join(www, 'index.html');
    const html = fs.readFileSync(index, 'utf8');
    const set = html.replace('name="kovapply-post-url" content=""', 'name="kovapply-post-url" content="/kovapply/apply"');
    assert.notEqual(set, html, 'the page has no empty kovapply-post-url to set');
    fs.writeFileSync(index, set);
  }
  // The receiver where a CGI program lives, reachable for the server's user.
  const cgi = path.join(mk('cgi-bin'), 'kovapply-receive');
  fs.copyFileSync(receiver, cgi);
  fs.chmodSync(cgi, 0o755);
  const lua = path.join(root, 'kovapply-per-address.lua');
  fs.copyFileSync(path.join(sourceDir, 'packaging/web/kovapply-per-address.lua'), lua);

  const inboxes = {};
  const makeInbox = (name, readOnly) => {
    const dir = mk('inboxes', name);
    if (!readOnly) chownToServer(dir);
    else if (!asRoot) fs.chmodSync(dir, 0o555);
    inboxes[name] = dir;
    return dir;
  };
  makeInbox('kovapply', false);
  const snippet = fs.readFileSync(path.join(sourceDir, 'packaging/web/lighttpd.conf.in'), 'utf8')
    .replaceAll('@KOV_CGI_DIR@/kovapply-receive', cgi)
    .replaceAll('/var/www/kovapply/', www + '/')
    .replaceAll('/var/spool/kovapply-web', inboxes.kovapply)
    .replaceAll('/etc/lighttpd/kovapply-per-address.lua', lua);
  const settingLines = snippet.split('\n').filter((line) => !line.trim().startsWith('#')).join('\n');
  assert.doesNotMatch(settingLines, /@[A-Z_]+@|\/var\/|\/etc\//, 'a path of the snippet was not moved');
  fs.writeFileSync(path.join(root, 'kovapply.conf'), snippet);

  let extra = '';
  for (const [name, settings] of Object.entries(urls)) {
    const env = { KOVAPPLY_LOG: 'stderr', ...settings.env };
    if (settings.inbox !== false) env.KOVAPPLY_INBOX = makeInbox(name, settings.readOnly);
    else env.KOVAPPLY_INBOX ??= path.join(root, 'inboxes', name);
    const pairs = Object.entries(env).map(([k, v]) => `    "${k}" => "${v}",`).join('\n');
    extra += `alias.url += ("/test/${name}/apply" => "${cgi}")\n` +
             `$HTTP["url"] == "/test/${name}/apply" {\n  cgi.assign = ("" => "")\n` +
             `  setenv.add-environment = (\n${pairs}\n  )\n}\n`;
  }
  const port = await freePort();
  const errorLog = path.join(root, 'error.log');
  fs.writeFileSync(errorLog, '');
  chownToServer(errorLog);
  const config = path.join(root, 'lighttpd.conf');
  fs.writeFileSync(config, [
    `server.document-root = "${docroot}"`,
    `server.bind = "127.0.0.1"`,
    `server.port = ${port}`,
    `server.errorlog = "${errorLog}"`,
    asRoot ? `server.username = "nobody"\nserver.groupname = "nogroup"` : '',
    `server.max-connections = 1024`,
    `index-file.names = ("index.html")`,
    `mimetype.assign = (".html" => "text/html", ".js" => "text/javascript", ".wasm" => "application/wasm", ".bin" => "application/octet-stream")`,
    // The test's URLs first: the snippet's alias for /kovapply/ must not take them.
    extra,
    `include "${path.join(root, 'kovapply.conf')}"`,
  ].join('\n') + '\n');
  execFileSync('lighttpd', ['-tt', '-f', config], { stdio: 'pipe' });
  // The CGI programs' standard error is the server's: there the receiver's log lines go.
  const logFd = fs.openSync(errorLog, 'a');
  const server = spawn('lighttpd', ['-D', '-f', config], { stdio: ['ignore', 'ignore', logFd] });
  fs.closeSync(logFd);
  const base = `http://127.0.0.1:${port}`;
  for (let i = 0; ; i++) {
    try {
      await request(base, 'GET', '/record.bin');
      break;
    } catch (error) {
      if (i > 100 || server.exitCode !== null) throw new Error('lighttpd did not start: ' + error.message);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
  return {
    base, root, inboxes, user, errorLog,
    log: () => fs.readFileSync(errorLog, 'utf8'),
    // The applications an inbox holds: visible files only, as kovread reads it.
    files: (name) => fs.readdirSync(inboxes[name]).filter((n) => !n.startsWith('.')).sort(),
    stop: async () => {
      server.kill();
      await new Promise((resolve) => server.exitCode !== null ? resolve() : server.once('exit', resolve));
      fs.rmSync(root, { recursive: true, force: true });
    },
  };
}

// One request with exactly the headers given (no Content-Length unless given or a body
// sets it); resolves to { status, headers, body }.
export function request(base, method, urlPath, { headers = {}, body = null } = {}) {
  return new Promise((resolve, reject) => {
    const all = { ...headers };
    if (body !== null && !Object.keys(all).some((h) => h.toLowerCase() === 'content-length')) all['Content-Length'] = body.length;
    const req = http.request(base + urlPath, { method, headers: all, agent: false }, (res) => {
      const chunks = [];
      res.on('data', (chunk) => chunks.push(chunk));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks).toString('utf8') }));
    });
    req.on('error', reject);
    if (body !== null) req.write(body);
    req.end();
  });
}

// A request written by hand, as it stands; resolves to the status line's code.
export function rawRequest(base, text) {
  const { hostname, port } = new URL(base);
  return new Promise((resolve, reject) => {
    const socket = net.connect(Number(port), hostname, () => socket.end(text));
    const chunks = [];
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.on('error', reject);
    socket.on('end', () => {
      const answer = Buffer.concat(chunks).toString('latin1');
      resolve({ status: Number(answer.split(' ')[1]), body: answer.slice(answer.indexOf('\r\n\r\n') + 4), headers: {} });
    });
  });
}

export function post(base, urlPath, body, headers = {}) {
  return request(base, 'POST', urlPath, { headers: { 'Content-Type': 'application/octet-stream', ...headers }, body });
}

// The native program headless with a key script in dir; the record it saved.
export function nativeRecord(kovapply, script, maxFrames) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kovapply-native-'));
  try {
    try {
      execFileSync(kovapply, ['--headless', '--keys', script, '--max-frames', String(maxFrames)], { cwd: dir, stdio: 'pipe' });
    } catch (error) {
      if (error.status !== 124) throw error;
    }
    return fs.readFileSync(path.join(dir, 'APPLY.KOV'));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The whole form of tests/packaging/whole_run.keys: its tokens from the menu's Enter that
// opens the form to the Space after the saved screen.
export function wholeFormTokens() {
  const text = fs.readFileSync(path.join(sourceDir, 'tests/packaging/whole_run.keys'), 'utf8');
  const tokens = text.match(/"(?:[^"\\]|\\.)*"|\S+/g);
  const start = tokens.indexOf('Enter');
  const end = tokens.indexOf('Space', start);
  return tokens.slice(start, end + 1).filter((t) => !/^(text|attrs|png):/.test(t));
}
