'use strict';
// Keeps the page's files so that it opens without a network after one
// visit, and installs as an app. Each file comes from the network while
// there is one (a rebuilt page is never served stale), else from the copy.

const cacheName = 'starfield';
const files = ['./', 'index.html', 'page.js', 'png.js', 'painter.js', 'display_worker.js',
               'starfield.js', 'starfield.wasm', 'look.js', 'look.wasm', 'manifest.webmanifest', 'icons/16.png', 'icons/32.png', 'icons/48.png',
               'icons/128.png', 'icons/256.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(files))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    try {
      const response = await fetch(request);
      // Kept beside the answer, which goes to the page as it arrives.
      if (response.ok) event.waitUntil(cache.put(new URL(request.url).pathname, response.clone()));
      return response;
    } catch (error) {
      // The address's options are not part of the file.
      const kept = await cache.match(request, { ignoreSearch: true });
      if (kept) return kept;
      throw error;
    }
  })());
});
