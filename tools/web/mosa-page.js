// The page of a demo exported for the web: loads the demo's files (listed
// in manifest.json) into the player's file system, lets the browser decode
// the music, starts the player and reports its status.
//
//   ?t=SECONDS   start there            &paused=1   hold the picture there
//   &fps=N       a fixed step of 1/N s per frame, the music silent, as the
//                desktop's --render steps (&frames=N: stop after N frames)
//   window.mosaStatus() -> {ready, time, frames, audio}
//     ready   every file loaded and the first frame at the start drawn
//     time    demo time in seconds
//     frames  frames drawn
//     audio   music position in seconds, or null (no music, or no sound yet)
(function () {
  'use strict';

  const kMusic = /\.(mp3|ogg|oga|wav|flac|opus|m4a)$/i;
  const kMaxNotices = 30;
  const notices = document.getElementById('mosa-notices');
  const canvas = document.getElementById('canvas');
  const status = { ready: false, time: 0, frames: 0, music: -1 };
  let audioContext = null;
  let soundNotice = null;
  let noticeCount = 0;

  window.mosaStatus = function () {
    const running = audioContext !== null && audioContext.state === 'running';
    return {
      ready: status.ready,
      time: status.time,
      frames: status.frames,
      audio: running && status.music >= 0 ? status.music : null,
    };
  };

  function notice(kind, text) {
    if (noticeCount >= kMaxNotices) return null;
    ++noticeCount;
    const line = document.createElement('div');
    line.className = kind;
    line.textContent = text;
    notices.appendChild(line);
    return line;
  }

  // Kinds as the player numbers them (platform/window/web_page.h).
  function playerNotice(kind, text) {
    notice(kind === 0 ? 'error' : 'info', text);
  }

  function startSound() {
    if (!audioContext || audioContext.state === 'running') return;
    audioContext.resume();
  }

  function watchSound() {
    const update = function () {
      if (audioContext.state === 'running') {
        if (soundNotice) soundNotice.remove();
        soundNotice = null;
      } else if (!soundNotice && audioContext.state === 'suspended') {
        soundNotice = notice('sound', 'The browser holds the sound back: click or press a key to start it.');
        if (soundNotice) soundNotice.addEventListener('click', startSound);
      }
    };
    audioContext.addEventListener('statechange', update);
    for (const type of ['pointerdown', 'keydown', 'touchend'])
      window.addEventListener(type, startSound, true);
    update();
    // Some browsers settle the state a moment after the context is made.
    setTimeout(update, 500);
  }

  function parentFolders(FS, path) {
    const parts = path.split('/');
    let folder = '';
    for (let i = 0; i + 1 < parts.length; ++i) {
      folder += (i ? '/' : '') + parts[i];
      try { FS.mkdir(folder); } catch (e) { /* there already */ }
    }
  }

  async function fetchFile(name) {
    const response = await fetch(encodeURI(name).replace(/#/g, '%23').replace(/\?/g, '%3F'));
    if (!response.ok) throw new Error('HTTP ' + response.status);
    return new Uint8Array(await response.arrayBuffer());
  }

  async function decodeMusic(name, bytes) {
    // decodeAudioData takes the buffer over: it gets a copy.
    const buffer = await audioContext.decodeAudioData(bytes.slice().buffer);
    const channels = [];
    for (let c = 0; c < buffer.numberOfChannels; ++c) channels.push(buffer.getChannelData(c));
    return { rate: buffer.sampleRate, channels: channels };
  }

  async function main() {
    const query = new URLSearchParams(window.location.search);
    const start = Math.max(0, parseFloat(query.get('t')) || 0);
    const args = [String(start)];
    if (query.get('paused') === '1') args.push('paused');
    for (const name of ['fps', 'frames']) {
      const value = query.get(name);
      if (value && /^[0-9]+$/.test(value)) args.push(name + '=' + value);
    }

    let manifest;
    try {
      const response = await fetch('manifest.json');
      if (!response.ok) throw new Error('HTTP ' + response.status);
      manifest = await response.json();
    } catch (e) {
      notice('error', 'The demo cannot be loaded: manifest.json (' + e.message + ')');
      return;
    }

    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (AudioContextClass) {
      try {
        audioContext = new AudioContextClass({ sampleRate: 44100 });
      } catch (e) {
        audioContext = new AudioContextClass();
      }
      watchSound();
    } else {
      notice('info', 'This browser has no Web Audio: the demo plays without its music.');
    }

    const files = manifest.files || [];
    const loaded = await Promise.all(files.map(async function (name) {
      try {
        return { name: name, bytes: await fetchFile(name) };
      } catch (e) {
        notice('error', 'Missing file: ' + name + ' (' + e.message + ')');
        return null;
      }
    }));
    const decoded = {};
    if (audioContext) {
      await Promise.all(loaded.map(async function (file) {
        if (!file || !kMusic.test(file.name)) return;
        try {
          decoded[file.name] = await decodeMusic(file.name, file.bytes);
        } catch (e) {
          notice('error', 'The music file ' + file.name + ' cannot be decoded by this browser');
        }
      }));
    }

    const Module = await createMosa({
      canvas: canvas,
      print: function (text) { console.log(text); },
      printErr: function (text) { console.warn(text); },
      mosaAudioContext: audioContext,
      mosaDecodedMusic: [],
      mosaNotice: playerNotice,
      mosaSetStatus: function (ready, time, frames, music) {
        status.ready = ready;
        status.time = time;
        status.frames = frames;
        status.music = music;
      },
    });
    const FS = Module.FS;
    FS.mkdir('/demo');
    FS.chdir('/demo');
    for (const file of loaded) {
      if (!file) continue;
      parentFolders(FS, file.name);
      FS.writeFile(file.name, file.bytes);
      const music = decoded[file.name];
      if (music) {
        Module.mosaDecodedMusic.push({
          inode: FS.stat(file.name).ino, rate: music.rate, channels: music.channels,
        });
      }
    }
    canvas.focus();
    Module.callMain(args);
  }

  main().catch(function (e) {
    notice('error', 'The player stopped: ' + (e && e.message ? e.message : e));
  });
})();
