// The nginx (with fcgiwrap) and Apache (mod_cgid) recipes as installed, their paths moved
// into a temporary folder: each serves the page's folder and takes an application into
// its inbox, refuses a body over 4 KB itself and a seventh application a minute from one
// address. (The refusal table and the load run on lighttpd: server_test.mjs.)
//   node recipes_test.mjs KOVAPPLY_RECEIVE KOVAPPLY SNIPPETS_DIR
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { freePort, nativeRecord, post, request, wholeFormTokens } from './web_server.mjs';

const [receiver, kovapply, snippets] = process.argv.slice(2);
assert.ok(receiver && kovapply && snippets, 'usage: node recipes_test.mjs KOVAPPLY_RECEIVE KOVAPPLY SNIPPETS_DIR');
const asRoot = process.getuid?.() === 0;
const record = nativeRecord(kovapply, `wait:60 ${wholeFormTokens().join(' ')} wait:10`, 3000);

// A folder for one server: the page's stand-in, the receiver, an inbox the server's user
// may write in, the snippet with its paths moved there.
function prepare(name, snippet, moves) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), `kovapply-${name}-`));
  fs.chmodSync(root, 0o777);
  for (const dir of ['www', 'inbox', 'logs']) fs.mkdirSync(path.join(root, dir), { mode: 0o755 });
  if (asRoot) for (const dir of ['inbox', 'logs']) execFileSync('chown', ['nobody', path.join(root, dir)]);
  fs.writeFileSync(path.join(root, 'www/index.html'), '<!doctype html><title>KOV</title>\n');
  const cgi = path.join(root, 'kovapply-receive');
  fs.copyFileSync(receiver, cgi);
  fs.chmodSync(cgi, 0o755);
  let text = fs.readFileSync(path.join(snippets, snippet), 'utf8')
    .replace(/\S*\/cgi-bin\/kovapply-receive/g, cgi)
    .replaceAll('/var/spool/kovapply-web', path.join(root, 'inbox'))
    .replaceAll('/var/www/kovapply', path.join(root, 'www'));
  for (const [from, to] of moves) text = text.replaceAll(from, to.replaceAll('ROOT', root));
  fs.writeFileSync(path.join(root, path.basename(snippet)), text);
  return root;
}

async function running(child, base) {
  for (let i = 0; ; i++) {
    try {
      return await request(base, 'GET', '/kovapply/');
    } catch (error) {
      if (i > 100 || child.exitCode !== null) throw new Error(`the server did not start: ${error.message}`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
}

const stop = async (child, group = false) => {
  if (child.exitCode !== null) return;
  const ended = new Promise((resolve) => child.once('exit', resolve));
  if (group) process.kill(-child.pid, 'SIGTERM');
  else child.kill();
  await ended;
};

// What each recipe must do once its server runs at base.
async function check(name, base, root) {
  const page = await request(base, 'GET', '/kovapply/');
  assert.equal(page.status, 200, `${name}: the page`);
  assert.match(page.body, /KOV/);
  // Nothing lies under the receiver's address.
  const under = await post(base, '/kovapply/apply/x', record);
  assert.equal(under.status, 404, `${name}: /kovapply/apply/x: ${under.status} ${under.body.slice(0, 80)}`);
  const taken = await post(base, '/kovapply/apply', record);
  assert.equal(taken.status, 201, `${name}: ${taken.body}`);
  const inbox = path.join(root, 'inbox');
  const files = fs.readdirSync(inbox).filter((n) => !n.startsWith('.'));
  assert.equal(files.length, 1, `${name}: the inbox holds ${files.join(', ')}`);
  assert.ok(fs.readFileSync(path.join(inbox, files[0])).equals(record), `${name}: the record changed on the way`);
  assert.equal((await post(base, '/kovapply/apply', Buffer.alloc(1 << 20, 0x41))).status, 413, `${name}: 1 MB`);
  // The address written another way counts too. The 1 MB refusal counted as one of the
  // address's requests, and on Apache the refused /kovapply/apply/x as well.
  const statuses = [];
  for (let i = 0; i < 6; i++) statuses.push((await post(base, i % 2 ? '/kovapply//apply' : '/kovapply/apply', record)).status);
  assert.ok(statuses.includes(429), `${name}: no per-address limit: ${statuses}`);
  assert.ok(statuses.indexOf(429) >= 3, `${name}: limited too soon: ${statuses}`);
  assert.equal(fs.readdirSync(inbox).filter((n) => !n.startsWith('.')).length, 1 + statuses.filter((s) => s === 201).length,
               `${name}: an application arrived past the limit`);
}

// nginx, with fcgiwrap on a socket of its own.
{
  const root = prepare('nginx', 'nginx/snippets/kovapply.conf', [['unix:/run/fcgiwrap.socket', 'unix:ROOT/fcgiwrap.socket']]);
  fs.copyFileSync('/etc/nginx/fastcgi_params', path.join(root, 'fastcgi_params'));
  const port = await freePort();
  const temp = ['client_body', 'fastcgi', 'proxy', 'uwsgi', 'scgi'].map((t) => `  ${t}_temp_path ${root}/${t};`).join('\n');
  fs.writeFileSync(path.join(root, 'nginx.conf'), `${asRoot ? 'user nobody nogroup;' : ''}
pid ${root}/nginx.pid;
error_log ${root}/logs/error.log;
daemon off;
events {}
http {
  include /etc/nginx/mime.types;
  access_log off;
${temp}
  include ${path.join(snippets, 'nginx/snippets/kovapply-zone.conf')};
  server {
    listen 127.0.0.1:${port};
    include ${root}/kovapply.conf;
  }
}
`);
  execFileSync('nginx', ['-t', '-q', '-c', path.join(root, 'nginx.conf')], { stdio: 'pipe' });
  const wrapper = asRoot ? ['setpriv', ['--reuid=nobody', '--regid=nogroup', '--clear-groups', 'fcgiwrap']] : ['fcgiwrap', []];
  // A process group of its own: fcgiwrap's workers end with it.
  const fcgiwrap = spawn(wrapper[0], [...wrapper[1], '-c', '4', '-s', `unix:${root}/fcgiwrap.socket`],
                         { stdio: 'inherit', detached: true });
  for (let i = 0; i < 100 && !fs.existsSync(`${root}/fcgiwrap.socket`); i++) await new Promise((r) => setTimeout(r, 20));
  const nginx = spawn('nginx', ['-c', path.join(root, 'nginx.conf')], { stdio: 'inherit' });
  try {
    await running(nginx, `http://127.0.0.1:${port}`);
    await check('nginx', `http://127.0.0.1:${port}`, root);
  } finally {
    await stop(nginx);
    await stop(fcgiwrap, true);
    fs.rmSync(root, { recursive: true, force: true });
  }
}

// Apache, with the modules Debian's configuration would enable.
{
  const root = prepare('apache', 'apache2/conf-available/kovapply.conf', []);
  const port = await freePort();
  const modules = '/usr/lib/apache2/modules';
  const load = ['mpm_event', 'authz_core', 'alias', 'mime', 'env', 'setenvif', 'cgid', 'dir']
    .map((m) => `LoadModule ${m}_module ${modules}/mod_${m}.so`).join('\n');
  fs.writeFileSync(path.join(root, 'httpd.conf'), `ServerRoot ${root}
PidFile ${root}/httpd.pid
Listen 127.0.0.1:${port}
ServerName 127.0.0.1
${asRoot ? 'User nobody\nGroup nogroup' : ''}
ErrorLog ${root}/logs/error.log
${load}
LoadFile /lib/${execFileSync('dpkg-architecture', ['-qDEB_HOST_MULTIARCH'], { encoding: 'utf8' }).trim()}/libpcre.so.3
LoadModule qos_module ${modules}/mod_qos.so
TypesConfig /etc/mime.types
ScriptSock ${root}/cgid.sock
DocumentRoot ${root}/www
DirectoryIndex index.html
Include ${root}/kovapply.conf
`);
  execFileSync('apache2', ['-t', '-f', path.join(root, 'httpd.conf')], { stdio: 'pipe' });
  const apache = spawn('apache2', ['-f', path.join(root, 'httpd.conf'), '-DFOREGROUND'], { stdio: 'inherit' });
  try {
    await running(apache, `http://127.0.0.1:${port}`);
    await check('Apache', `http://127.0.0.1:${port}`, root);
  } finally {
    await stop(apache);
    fs.rmSync(root, { recursive: true, force: true });
  }
}
