// The site kept for use with no network. Every request for one of the site's
// own files goes to the server first, and what it sends replaces the kept
// copy, so a new version is the one played at the next visit; only when the
// server cannot be reached is the kept copy used. What is kept is the site's
// list of its files, halvex-site.json, and its icons.
'use strict';
const store = 'halvex';

const fresh = (file) => new Request(file, {cache: 'no-cache'});

self.addEventListener('install', (e) => {
  e.waitUntil(fetch(fresh('halvex-site.json')).then((r) => r.json())
    .then((site) => caches.open(store)
      .then((c) => c.addAll([...site.files, ...site.icons.map((i) => i.src)].map(fresh))))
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
