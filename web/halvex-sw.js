// The site kept for use with no network. Every request for one of the site's
// own files goes to the server first, and what it sends replaces the kept
// copy, so a new version is the one played at the next visit; only when the
// server cannot be reached is the kept copy used.
'use strict';
const store = 'halvex';
const site = ['halvex.html', 'halvex.css', 'halvex-page.js', 'halvex.js', 'halvex.wasm', 'halvex.webmanifest',
              'icons/halvex-48.png', 'icons/halvex-128.png', 'icons/halvex-192.png', 'icons/halvex-256.png',
              'icons/halvex-512.png'];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(store).then((c) => c.addAll(site.map((f) => new Request(f, {cache: 'no-cache'}))))
                .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => e.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (e) => {
  const request = e.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  e.respondWith(fetch(request, {cache: 'no-cache'}).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      e.waitUntil(caches.open(store).then((c) => c.put(request, copy)));
    }
    return response;
  }, () => caches.match(request, {ignoreSearch: true}).then((kept) => kept || Response.error())));
});
