// The web player in headless Chromium against the native player.
//
// The sample demo is exported with build-web/mosa-web-export and served
// from 127.0.0.1. Pictures: the page at a fixed step (?t=&fps=&frames=) is
// compared with the frame that `mosa --offscreen --render` writes for the
// same start, rate and frame count; the sample follows the music's beat and
// simulates grids frame by frame, so only the same steps give the same
// picture. Playing: time, frames and the music position advance with the
// clock. Pausing holds the time. Errors (a missing file, an effect file
// that does not compile), a video texture (desktop-only) and a held sound
// are said on the page, and the demo plays on.
//
// Run by scripts/test-web.sh, which builds what it needs and sets
// MOSA_NATIVE (the native build) and MOSA_WEB (build-web).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, unlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { comparePictures, decodePng } from './png.mjs';
import { kHeldSound, launchBrowser, notices, openPlayer, serveFolder, status, waitForStatus } from './web_session.mjs';

const native = process.env.MOSA_NATIVE || 'build';
const web = process.env.MOSA_WEB || 'build-web';
const work = mkdtempSync(path.join(tmpdir(), 'mosa-web-test-'));
const site = path.join(work, 'site');

// Rasterisers differ in the last bit of a colour (llvmpipe's own GL and
// ANGLE over it round blends and interpolants alike, but Chromium's
// compositor converts the canvas once more) and in which pixel an edge
// that runs exactly through a pixel centre covers. Measured on the sample:
// a mean difference of 0.00 and 2 of 786432 pixels beyond 24. A wrong
// swizzle, a lost draw or a picture a step off moves thousands of pixels.
const kThreshold = 24;       // per channel, out of 255
const kMostOver = 0.001;     // share of the pixels beyond it
const kMostMean = 1.0;       // mean of the per-pixel largest difference

// The sample's columns drawn with border addressing, which WebGL2 lacks
// (the web player emulates it in the shader): texture coordinates spread
// from -1 to 2, so a third of each column is the texture and the rest the
// green border.
function borderedColumns(folder) {
  const file = path.join(folder, 'BasicShaders.fx');
  const text = readFileSync(file, 'utf8');
  const textured = text.indexOf('technique Textured');
  const changed = text.slice(textured)
    .replace('sampler txScene filter linear mip linear',
             'sampler txScene filter linear mip linear address border border FF20E040')
    .replace('texCoord = inTexCoord;', 'texCoord = inTexCoord * 3.0 - 1.0;');
  writeFileSync(file, text.slice(0, textured) + changed);
}

// One scene each: start, rate, frames (the last frame is compared); change
// alters a copy of the sample first.
const kPictures = [
  { name: 'crystal', start: 2.0, fps: 30, frames: 61 },
  { name: 'bars', start: 9.5, fps: 30, frames: 61 },
  { name: 'maze', start: 17.0, fps: 30, frames: 61 },
  { name: 'finale', start: 25.0, fps: 30, frames: 61 },
  { name: 'bordered columns', start: 4.0, fps: 30, frames: 31, change: borderedColumns },
];

let server, browser;

before(async () => {
  execFileSync(path.join(web, 'mosa-web-export'), [path.join(native, 'sample'), site],
               { stdio: 'inherit' });
  server = await serveFolder(site);
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
  rmSync(work, { recursive: true, force: true });
});

function renderNative(shot, demo) {
  const folder = path.join(work, 'native-' + shot.name.replace(/\W+/g, '-'));
  execFileSync(path.join(native, 'mosa'),
               ['--dir', demo, '--offscreen', '--quiet', '--render', folder,
                '--fps', String(shot.fps), '--frames', String(shot.frames), '--start', String(shot.start)],
               { stdio: ['ignore', 'ignore', 'inherit'] });
  const last = String(shot.frames - 1).padStart(5, '0');
  return decodePng(readFileSync(path.join(folder, `frame_${last}.png`)));
}

for (const shot of kPictures) {
  test(`the ${shot.name} scene looks as the native player renders it`, async () => {
    let demo = path.join(native, 'sample');
    let url = server.url;
    let changed = null;
    if (shot.change) {
      demo = path.join(work, 'demo-' + shot.name.replace(/\W+/g, '-'));
      cpSync(path.join(native, 'sample'), demo, { recursive: true });
      shot.change(demo);
      const changedSite = demo + '-site';
      execFileSync(path.join(web, 'mosa-web-export'), [demo, changedSite], { stdio: 'ignore' });
      changed = await serveFolder(changedSite);
      url = changed.url;
    }
    const expected = renderNative(shot, demo);
    const player = await openPlayer(browser,
      `${url}index.html?t=${shot.start}&fps=${shot.fps}&frames=${shot.frames}`);
    try {
      const done = await waitForStatus(player, (s) => s.ready && s.frames >= shot.frames);
      assert.ok(Math.abs(done.time - (shot.start + (shot.frames - 1) / shot.fps)) < 1e-3,
                'the last frame is at the time of the native one: ' + done.time);
      await player.page.waitForTimeout(200);  // the last frame on the screen
      const png = await player.page.screenshot();
      writeFileSync(path.join(work, `web-${shot.name.replace(/\W+/g, '-')}.png`), png);
      const seen = decodePng(png);
      const difference = comparePictures(seen, expected, kThreshold);
      if (process.env.MOSA_WEB_SHOTS)
        cpSync(path.join(work, `web-${shot.name.replace(/\W+/g, '-')}.png`),
               path.join(process.env.MOSA_WEB_SHOTS, `web-${shot.name.replace(/\W+/g, '-')}.png`));
      assert.ok(difference.overShare <= kMostOver && difference.mean <= kMostMean,
                `${shot.name}: ${difference.over} pixels beyond ${kThreshold}, mean ${difference.mean.toFixed(3)}`);
      assert.deepEqual(await notices(player.page, 'error'), []);
    } finally {
      await player.page.close();
      if (changed) await changed.close();
    }
  });
}

test('playing: time, frames and the music advance with the clock', async () => {
  const player = await openPlayer(browser, `${server.url}index.html?t=3`);
  try {
    const first = await waitForStatus(player, (s) => s.ready && s.audio !== null && s.frames > 5);
    const wall = Date.now();
    await player.page.waitForTimeout(2000);
    const second = await status(player.page);
    const seconds = (Date.now() - wall) / 1000;
    const played = second.time - first.time;
    assert.ok(first.time >= 3 && first.time < 6, 'starts at ?t=3: ' + first.time);
    assert.ok(Math.abs(played - seconds) < 0.5, `demo time ${played} s in ${seconds} s`);
    assert.ok(second.frames - first.frames >= 20, `frames ${first.frames} -> ${second.frames}`);
    const heard = second.audio - first.audio;
    assert.ok(Math.abs(heard - played) < 0.3, `music ${heard} s while the demo played ${played} s`);
    assert.ok(Math.abs(second.audio - second.time) < 0.3,
              `music at ${second.audio} s, demo at ${second.time} s`);
    assert.deepEqual(await notices(player.page, 'error'), []);
    assert.deepEqual(await notices(player.page, 'sound'), [], 'the sound is not held back');
  } finally {
    await player.page.close();
  }
});

test('?t= with &paused=1 holds the picture at that time', async () => {
  const player = await openPlayer(browser, `${server.url}index.html?t=12.5&paused=1`);
  try {
    const first = await waitForStatus(player, (s) => s.ready && s.frames > 2);
    await player.page.waitForTimeout(1000);
    const second = await status(player.page);
    assert.equal(first.time, 12.5);
    assert.equal(second.time, 12.5);
    assert.ok(second.frames > first.frames, 'frames are still drawn');
  } finally {
    await player.page.close();
  }
});

test('the keys: Right and Left seek a second, Shift ten, Home to the start, Space plays, Escape ends', async () => {
  const player = await openPlayer(browser, `${server.url}index.html?t=12.5&paused=1`);
  try {
    await waitForStatus(player, (s) => s.ready && s.frames > 2);
    const keys = [
      ['ArrowRight', 13.5], ['ArrowLeft', 12.5], ['Shift+ArrowRight', 22.5], ['Home', 0],
    ];
    for (const [key, time] of keys) {
      await player.page.keyboard.press(key);
      await waitForStatus(player, (s) => Math.abs(s.time - time) < 1e-6, 5000);
    }
    await player.page.keyboard.press('Space');
    await waitForStatus(player, (s) => s.time > 0.5, 5000);
    assert.deepEqual(await notices(player.page, 'error'), []);
    // Escape ends the player, as on the desktop; the page says so.
    await player.page.keyboard.press('Escape');
    await player.page.waitForTimeout(300);
    const ended = await status(player.page);
    await player.page.waitForTimeout(500);
    assert.equal((await status(player.page)).frames, ended.frames, 'no frame after Escape');
    assert.match((await notices(player.page, 'info')).join('\n'), /closed \(Escape\)/);
  } finally {
    await player.page.close();
  }
});

test('a browser that holds the sound back: the page says so, a click starts it', async () => {
  const player = await openPlayer(browser, `${server.url}index.html`, { initScript: kHeldSound });
  try {
    await waitForStatus(player, (s) => s.ready && s.frames > 5);
    // Held, the music keeps time silently: it is not moved back every frame.
    const movesBefore = player.log.filter((line) => line.includes('BASS DESYNC')).length;
    await player.page.waitForTimeout(1000);
    const moves = player.log.filter((line) => line.includes('BASS DESYNC')).length - movesBefore;
    // (A frame late by more than 0.1 s on a busy machine may move it once.)
    assert.ok(moves <= 2, `the music was moved ${moves} times in a second`);
    assert.equal((await status(player.page)).audio, null);
    const said = await notices(player.page, 'sound');
    assert.equal(said.length, 1);
    assert.match(said[0], /click or press a key/);
    await player.page.mouse.click(500, 400);
    const playing = await waitForStatus(player, (s) => s.audio !== null, 10000);
    assert.ok(Math.abs(playing.audio - playing.time) < 0.3,
              `music at ${playing.audio} s, demo at ${playing.time} s`);
    assert.deepEqual(await notices(player.page, 'sound'), []);
  } finally {
    await player.page.close();
  }
});

// The distinct colours of a block of the screenshot.
function coloursIn(picture, left, right, top, bottom) {
  const colours = new Set();
  for (let y = top; y < bottom; ++y)
    for (let x = left; x < right; ++x) {
      const i = (y * picture.width + x) * 4;
      colours.add((picture.rgba[i] << 16) | (picture.rgba[i + 1] << 8) | picture.rgba[i + 2]);
    }
  return colours.size;
}

test('the picture fills the window at 4:3, with bars beside or above it', async () => {
  const page = await browser.newPage({ viewport: { width: 1280, height: 600 }, deviceScaleFactor: 1 });
  try {
    await page.goto(`${server.url}index.html?t=9&paused=1`);
    await waitForStatus({ page, log: [] }, (s) => s.ready && s.frames > 2);
    await page.waitForTimeout(200);
    // 800 x 600 in the middle: bars of 240 pixels left and right.
    let seen = decodePng(await page.screenshot());
    assert.equal(coloursIn(seen, 0, 238, 0, 600), 1, 'the left bar is one colour');
    assert.equal(coloursIn(seen, 1042, 1280, 0, 600), 1, 'the right bar is one colour');
    assert.ok(coloursIn(seen, 242, 1038, 0, 600) > 100, 'the picture is between them');
    // Taller than 4:3: 700 x 525, bars of 137 pixels above and below.
    await page.setViewportSize({ width: 700, height: 800 });
    await page.waitForTimeout(500);
    seen = decodePng(await page.screenshot());
    assert.equal(coloursIn(seen, 0, 700, 0, 135), 1, 'the bar above is one colour');
    assert.equal(coloursIn(seen, 0, 700, 665, 800), 1, 'the bar below is one colour');
    assert.ok(coloursIn(seen, 0, 700, 140, 660) > 100, 'the picture is between them');
  } finally {
    await page.close();
  }
});

// The errors: a copy of the site with one file taken away or broken.
const kErrors = [
  {
    name: 'a missing texture file',
    change: (folder) => unlinkSync(path.join(folder, 'rings.png')),
    said: [/Missing file: rings\.png/, /rings\.png/],
  },
  {
    name: 'an effect file that does not compile',
    change: (folder) => {
      const file = path.join(folder, 'BasicShaders.fx');
      writeFileSync(file, readFileSync(file, 'utf8').replace(/void main\(\) \{/g, 'void main() { oops;'));
    },
    said: [/Specular\/P0 vertex: ERROR: .*'oops'/],
  },
  {
    name: 'a video texture',
    change: (folder) => {
      // The document's "rings.png" becomes a video file (through its text form).
      const documentFile = path.join(folder, 'demo.dem');
      const text = execFileSync(path.join(native, 'mosa-doc'), ['to-text', documentFile], { encoding: 'utf8' });
      const textFile = path.join(folder, 'demo.json');
      writeFileSync(textFile, text.replace('"rings.png"', '"clip.mp4"'));
      execFileSync(path.join(native, 'mosa-doc'), ['to-binary', textFile, documentFile]);
      writeFileSync(path.join(folder, 'clip.mp4'), 'no video here');
      const manifestFile = path.join(folder, 'manifest.json');
      const manifest = JSON.parse(readFileSync(manifestFile, 'utf8'));
      manifest.files.push('clip.mp4');
      writeFileSync(manifestFile, JSON.stringify(manifest));
    },
    said: [/Video textures play only in the desktop player: clip\.mp4/],
  },
];

for (const error of kErrors) {
  test(`${error.name} is shown on the page`, async () => {
    const copy = path.join(work, 'broken-' + error.name.replace(/\W+/g, '-'));
    cpSync(site, copy, { recursive: true });
    error.change(copy);
    const broken = await serveFolder(copy);
    const player = await openPlayer(browser, `${broken.url}index.html?t=1`);
    try {
      const first = await waitForStatus(player, (s) => s.ready);
      await player.page.waitForTimeout(300);
      const said = (await notices(player.page, 'error')).join('\n');
      for (const pattern of error.said) assert.match(said, pattern);
      const later = await status(player.page);
      assert.ok(later.frames > first.frames && later.time > first.time, 'the demo plays on');
    } finally {
      await player.page.close();
      await broken.close();
    }
  });
}
