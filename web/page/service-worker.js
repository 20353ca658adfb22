// kovapply's service worker: keeps one build of the page's files (named by BUILD, which
// the build writes here and into index.html) so that the page opens with no network, and
// takes a new build when the site has one. The page is always one build: a new one is
// fetched whole beside the old, and used once no page of the old one is open (or when the
// applicant asks for it, page.js).
'use strict';

const BUILD = '@BUILD@';
const FILES = [@PAGE_FILES@];
const PREFIX = 'kovapply ' + self.registration.scope + ' ';
const CACHE = PREFIX + BUILD;
// How long an opening page waits for the site before it opens from the kept files.
const NAVIGATION_TIMEOUT_MS = 4000;

const buildOf = (html) => (/<meta name="kovapply-build" content="([^"]*)"/.exec(html) || [])[1];

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Past the browser's HTTP cache, which may still hold the last build's files.
    await cache.addAll(FILES.map((file) => new Request(file, { cache: 'no-cache' })));
    // A site caught half way through putting up a new build: not kept, tried again later.
    const page = await cache.match('index.html');
    if (buildOf(await page.text()) !== BUILD) {
      await caches.delete(CACHE);
      throw new Error('the site\'s index.html is of another build');
    }
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The page asks for the new build now (its "Use the new version").
self.addEventListener('message', (event) => {
  if (event.data === 'use the new version') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;  // the application sent to the group goes as it would
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const file = url.pathname.slice(scope.pathname.length);
  if (request.mode === 'navigate' && (file === '' || file === 'index.html')) {
    event.respondWith(openPage(request));
  } else if (FILES.includes(file)) {
    event.respondWith(caches.open(CACHE).then((cache) => cache.match(file)).then((kept) => kept || fetch(request)));
  }
});

// The page from the site when it answers in time and is this build (the site may have set
// its own address to send to, or changed it); a new build is fetched beside, and the kept
// page opens meanwhile; with no answer, the kept page.
async function openPage(request) {
  const cache = await caches.open(CACHE);
  const kept = await cache.match('index.html');
  if (!kept) return fetch(request);
  try {
    const fresh = await Promise.race([
      fetch('index.html', { cache: 'no-cache' }),
      new Promise((resolve, reject) => setTimeout(() => reject(new Error('no answer')), NAVIGATION_TIMEOUT_MS)),
    ]);
    if (fresh.ok && !fresh.redirected) {
      if (buildOf(await fresh.clone().text()) === BUILD) {
        await cache.put('index.html', fresh.clone());
        return fresh;
      }
      self.registration.update();
    }
  } catch (error) {
    // No network, or none in time: the kept page.
  }
  return kept;
}
