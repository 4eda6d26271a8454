// The offline copy of the game: every file of the site cached on the first
// visit, served from the cache after that (the network gone or not). A new
// version (scripts/web.sh writes its name below) installs beside the old one
// and takes over on the next start; the old cache is then removed.
'use strict';
const VERSION = '@ZANTREL_WEB_VERSION@';
const CACHE = 'zantrel-' + VERSION;
const FILES = [@ZANTREL_WEB_FILES@];

self.addEventListener('install', e => {
  e.waitUntil(caches.open(CACHE).then(c => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', e => {
  e.waitUntil(caches.keys()
    .then(keys => Promise.all(keys.filter(k => k.startsWith('zantrel-') && k !== CACHE).map(k => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', e => {
  const req = e.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  e.respondWith(caches.match(req, {ignoreSearch: true}).then(hit => hit || fetch(req)));
});
