// Serves the built page on this machine only: `node scripts/web-serve.mjs
// [folder] [port]`. Also the test's server (import { serve }).
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// Node's default of 16 KB would refuse an address whose `keys` fill the
// line editor's 255 characters with escapes and named keys.
const maxHeaderSize = 256 * 1024;

// Resolves to the listening server; port 0 takes any free one.
export function serve(folder, port = 0) {
  const root = resolve(folder);
  const server = createServer({ maxHeaderSize }, async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
    if (file !== root && !file.startsWith(root + sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, {
        'Content-Type': types[extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      response.end(body);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
    }
  });
  return new Promise((resolvePromise, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolvePromise(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const folder = process.argv[2] || 'build/web';
  const port = Number(process.argv[3] || process.env.PORT || 8000);
  const server = await serve(folder, port);
  console.log(`starfield: the page is at http://localhost:${server.address().port}/ (Ctrl+C ends)`);
}
