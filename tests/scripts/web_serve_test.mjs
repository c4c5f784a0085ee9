// The page's server against requests a browser would not send: it answers
// each, stays up, and gives nothing from outside its folder.
import { strict as assert } from 'node:assert';
import { connect } from 'node:net';
import { mkdtemp, mkdir, rm, symlink, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve } from '../../scripts/web-serve.mjs';

// Raw bytes, so that requests no client library would send can be sent.
function rawRequest(port, text) {
  return new Promise((resolvePromise, reject) => {
    const socket = connect(port, '127.0.0.1');
    let reply = '';
    socket.on('data', (chunk) => (reply += chunk));
    socket.on('end', () => resolvePromise(reply));
    socket.on('error', reject);
    socket.write(text);
  });
}

async function status(port, method, path) {
  const reply = await rawRequest(port, `${method} ${path} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n`);
  return { code: Number(reply.split(' ')[1]), reply };
}

const place = await mkdtemp(join(tmpdir(), 'starfield-serve-'));
const folder = join(place, 'page');
await mkdir(folder);
await writeFile(join(folder, 'index.html'), '<p>page</p>');
await writeFile(join(place, 'secret.txt'), 'secret');
await mkdir(join(place, 'outside'));
await writeFile(join(place, 'outside', 'other.txt'), 'other');
await symlink(join(place, 'secret.txt'), join(folder, 'link.txt'));
await symlink(join(place, 'outside'), join(folder, 'linkdir'));
await symlink('index.html', join(folder, 'inner.html'));
const server = await serve(folder);
const port = server.address().port;
try {
  const cases = [
    ['GET', '/', 200],
    ['HEAD', '/', 200],
    ['GET', '/inner.html', 200],          // a link that stays inside
    ['GET', '/%', 400],                   // a malformed escape
    ['GET', '/%E0%A4%A', 400],
    ['GET', '/%00', 400],
    ['GET', '/link.txt', 403],            // a link out of the folder
    ['GET', '/linkdir/other.txt', 403],   // through a linked folder
    // Dot segments are resolved against the folder's top, as in a browser.
    ['GET', '/../secret.txt', 404],
    ['GET', '/%2e%2e/secret.txt', 404],
    ['GET', '/..%2fsecret.txt', 403],
    ['GET', '/nothing.html', 404],
    ['POST', '/', 405],
    ['DELETE', '/index.html', 405],
    ['TRACE', '/', 405],
    ['PUT', '/x', 405],
    ['OPTIONS', '*', 405],
  ];
  for (const [method, path, wanted] of cases) {
    const { code, reply } = await status(port, method, path);
    assert.equal(code, wanted, `${method} ${path}: ${reply.split('\r\n')[0]}`);
    assert.ok(!reply.includes('secret') && !reply.includes('other'), `${method} ${path} leaked`);
    if (wanted === 405) assert.match(reply, /\r\nAllow: GET, HEAD\r\n/i);
  }
  // Not even a request line: a 400, and the server is still there.
  const garbage = await rawRequest(port, 'this is not http\r\n\r\n');
  assert.match(garbage, /^HTTP\/1\.1 400 /);
  const head = await status(port, 'HEAD', '/');
  assert.ok(!head.reply.includes('<p>page</p>'), 'HEAD sent a body');
  assert.equal((await status(port, 'GET', '/')).code, 200);
  console.log('web-serve: every answer as expected');
} finally {
  server.close();
  await rm(place, { recursive: true, force: true });
}
