// Serves the built page on this machine only: `node scripts/web-serve.mjs
// [folder] [port]`. Also the test's server (import { serve }).
import { createServer } from 'node:http';
import { readFile, realpath } from 'node:fs/promises';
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

function inside(root, file) {
  return file === root || file.startsWith(root + sep);
}

function answer(response, status, text) {
  response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8' }).end(text + '\n');
}

// Resolves to the listening server; port 0 takes any free one.
export function serve(folder, port = 0) {
  const rootPromise = realpath(resolve(folder));
  const server = createServer({ maxHeaderSize }, async (request, response) => {
    try {
      // A page only reads; anything else is refused rather than answered
      // as if it were a read.
      if (request.method !== 'GET' && request.method !== 'HEAD') {
        response.setHeader('Allow', 'GET, HEAD');
        answer(response, 405, 'method not allowed');
        return;
      }
      let path;
      try {
        path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
      } catch {
        answer(response, 400, 'bad request');
        return;
      }
      if (path.includes('\0')) {
        answer(response, 400, 'bad request');
        return;
      }
      const root = await rootPromise;
      const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
      if (!inside(root, file)) {
        answer(response, 403, 'forbidden');
        return;
      }
      let real;
      try {
        real = await realpath(file);
      } catch {
        answer(response, 404, 'not found');
        return;
      }
      // A symbolic link inside the folder may lead out of it.
      if (!inside(root, real)) {
        answer(response, 403, 'forbidden');
        return;
      }
      let body;
      try {
        body = await readFile(real);
      } catch {
        answer(response, 404, 'not found');
        return;
      }
      response.writeHead(200, {
        'Content-Type': types[extname(file)] || 'application/octet-stream',
        'Content-Length': body.length,
        'Cache-Control': 'no-store',
      });
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch {
      // Whatever went wrong with one request, the server stays up.
      if (!response.headersSent) answer(response, 500, 'internal error');
      else response.destroy();
    }
  });
  // A malformed request line never reaches the handler; it gets a 400 here.
  server.on('clientError', (error, socket) => {
    if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
    else socket.destroy();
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
