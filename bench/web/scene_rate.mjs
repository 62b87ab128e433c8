// Frames per second of each scene of the sample in the web player, in
// headless Chromium (WebGL2 through ANGLE on llvmpipe), beside the native
// player's (bench_sample_demo's BM_SampleSceneFrame, the same scenes drawn
// headless at 1024 x 768 with EGL). The browser shows at most 60 frames a
// second, so 60 is the ceiling of the web figure; the goal is at least 55
// in every scene.
//
// Run by scripts/bench-web.sh, which sets MOSA_WEB, MOSA_NATIVE and
// MOSA_WEB_NPM and runs the native benchmark first (its results in
// MOSA_NATIVE_RESULTS, Google Benchmark's JSON).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { launchBrowser, openPlayer, serveFolder, status, waitForStatus } from '../../tests/web/web_session.mjs';

const kSceneSeconds = 7.68;
const kScenes = ['crystal', 'bars', 'maze', 'finale'];
const kMeasureMs = 4000;

const web = process.env.MOSA_WEB || 'build-web';
const native = process.env.MOSA_NATIVE || 'build';
const work = mkdtempSync(path.join(tmpdir(), 'mosa-web-bench-'));
const site = path.join(work, 'site');
execFileSync(path.join(web, 'mosa-web-export'), [path.join(native, 'sample'), site], { stdio: 'ignore' });

const nativeRate = {};
if (process.env.MOSA_NATIVE_RESULTS) {
  const results = JSON.parse(readFileSync(process.env.MOSA_NATIVE_RESULTS, 'utf8'));
  for (const run of results.benchmarks || []) {
    const match = /^BM_SampleSceneFrame\/(\d)/.exec(run.name);
    if (match && run.run_type !== 'aggregate') nativeRate[kScenes[Number(match[1])]] = 1000 / run.real_time;
  }
}

const server = await serveFolder(site);
const browser = await launchBrowser();
console.log('scene     web frames/s   native frames/s');
let slowest = Infinity;
try {
  for (let i = 0; i < kScenes.length; ++i) {
    // From a second into the scene, for the measured seconds (all inside it).
    const player = await openPlayer(browser, `${server.url}index.html?t=${(i * kSceneSeconds + 1).toFixed(2)}`);
    await waitForStatus(player, (s) => s.ready && s.frames > 10);
    await player.page.waitForTimeout(500);
    const first = await status(player.page);
    const wall = Date.now();
    await player.page.waitForTimeout(kMeasureMs);
    const last = await status(player.page);
    const rate = (last.frames - first.frames) / ((Date.now() - wall) / 1000);
    slowest = Math.min(slowest, rate);
    const nativeText = nativeRate[kScenes[i]] ? nativeRate[kScenes[i]].toFixed(1) : '-';
    console.log(`${kScenes[i].padEnd(10)}${rate.toFixed(1).padStart(14)}${nativeText.padStart(18)}`);
    await player.page.close();
  }
} finally {
  await browser.close();
  await server.close();
  rmSync(work, { recursive: true, force: true });
}
console.log(`slowest scene: ${slowest.toFixed(1)} frames/s (goal: 55)`);
