// What the web player's tests share: a static web server on 127.0.0.1
// for a folder, headless Chromium (Debian's, driven by playwright-core)
// with WebGL2 on llvmpipe, and a page of the player with its status.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';

const require = createRequire(path.resolve(process.env.MOSA_WEB_NPM || 'build-web/npm', 'package.json'));
const { chromium } = require('playwright-core');

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.png': 'image/png', '.jpg': 'image/jpeg',
};

// Serves folder on 127.0.0.1 at a free port; resolves to { url, close }.
export function serveFolder(folder) {
  const root = path.resolve(folder);
  const server = createServer(async (request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.resolve(root, '.' + (name.endsWith('/') ? name + 'index.html' : name));
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

// WebGL2 through ANGLE on the system's GL (llvmpipe here): SwiftShader,
// Chromium's default without a GPU, is about ten times slower.
export const kChromiumArgs = ['--use-gl=angle', '--use-angle=gl-egl', '--ignore-gpu-blocklist',
                              '--no-sandbox'];

export async function launchBrowser() {
  const args = [...kChromiumArgs, '--autoplay-policy=no-user-gesture-required'];
  return chromium.launch({ executablePath: process.env.MOSA_CHROMIUM || '/usr/bin/chromium', args });
}

// Before the page's scripts: every AudioContext starts suspended, as a
// browser that holds the sound back until a gesture makes it (Chromium's
// own policy without a gesture lets some pages play, so it is no ground
// for a test); resume() starts it as usual.
export const kHeldSound = `(() => {
  const Real = window.AudioContext;
  window.AudioContext = class extends Real {
    constructor(options) {
      super(options);
      this.suspend();
    }
  };
})();`;

// A page at 1024 x 768 CSS pixels (one device pixel each), as the native
// player's default back buffer; console lines are kept for failures.
export async function openPlayer(browser, url, { initScript = null } = {}) {
  const page = await browser.newPage({ viewport: { width: 1024, height: 768 }, deviceScaleFactor: 1 });
  if (initScript) await page.addInitScript(initScript);
  const log = [];
  page.on('console', (message) => log.push(message.text()));
  page.on('pageerror', (error) => log.push('page error: ' + error.message));
  await page.goto(url);
  return { page, log };
}

export function status(page) {
  return page.evaluate(() => (window.mosaStatus ? window.mosaStatus() : null));
}

// Waits until test(status) holds; throws with the last status and the
// page's log after timeout milliseconds.
export async function waitForStatus(player, test, timeout = 60000) {
  const until = Date.now() + timeout;
  let last = null;
  while (Date.now() < until) {
    last = await status(player.page);
    if (last && test(last)) return last;
    await player.page.waitForTimeout(100);
  }
  throw new Error('waited in vain; status ' + JSON.stringify(last) + '\n' +
                  player.log.slice(-20).join('\n'));
}

export function notices(page, kind) {
  return page.evaluate((k) => Array.from(document.querySelectorAll('#mosa-notices .' + k),
                                         (n) => n.textContent), kind);
}
