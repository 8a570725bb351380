// The hosting page's side of the game: the module's set-up, and the page objects the game calls
// to play its music and sounds (Web Audio) and to show its loading clips.
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  const clip = document.getElementById('clip');

  // One audio context for everything the page plays; browsers start it suspended until the
  // player's first gesture.
  const AudioCtx = window.AudioContext || window.webkitAudioContext;
  const audio = AudioCtx ? new AudioCtx() : null;
  const musicGain = audio ? audio.createGain() : null;
  const sfxGain = audio ? audio.createGain() : null;
  if (audio) {
    musicGain.gain.value = 0.6;
    musicGain.connect(audio.destination);
    sfxGain.connect(audio.destination);
  }

  // Decoded sounds by file, fetched on first use.
  const buffers = new Map();
  function sound(file) {
    if (!audio) return Promise.resolve(null);
    if (!buffers.has(file)) {
      buffers.set(file, fetch('audio/' + file)
        .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(file + ': ' + r.status))))
        .then((bytes) => audio.decodeAudioData(bytes))
        .catch((e) => {
          console.warn('zorps: no sound', file, e && e.message);
          return null;
        }));
    }
    return buffers.get(file);
  }

  // The page's sounds are MP3s of the game's (the web build encodes them).
  const MUSIC = {
    menu: ['music/menu_theme.mp3', true],
    battle: ['music/battle_theme.mp3', true],
    victory: ['music/victory_sting.mp3', false],
    defeat: ['music/defeat_sting.mp3', false],
    campaign: ['music/campaign_hub.mp3', true],
    fight_fanfare: ['music/fight_fanfare.mp3', false],
  };

  function safeKey(key) {
    return String(key).replace(/[^a-z0-9_]/g, '');
  }

  let musicKey = '';
  let musicSource = null;
  window.ZORPS_htmlMusic = {
    // The game sends the same key again (after the unlock, after each sound); music already
    // playing that key goes on.
    play(key) {
      key = safeKey(key);
      const entry = MUSIC[key];
      if (!entry || !audio) return;
      if (key === musicKey && musicSource) return;
      this.stop();
      musicKey = key;
      sound(entry[0]).then((buffer) => {
        if (!buffer || musicKey !== key || musicSource) return;
        const src = audio.createBufferSource();
        src.buffer = buffer;
        src.loop = entry[1];
        src.connect(musicGain);
        src.onended = () => {
          if (musicSource === src) musicSource = null;
        };
        src.start();
        musicSource = src;
      });
    },
    stop() {
      musicKey = '';
      if (musicSource) {
        try { musicSource.stop(); } catch (e) { /* already ended */ }
        musicSource = null;
      }
    },
  };

  // Playing effect voices by key.
  const playing = new Map();
  function forget(key, src) {
    const list = playing.get(key);
    if (!list) return;
    const i = list.indexOf(src);
    if (i >= 0) list.splice(i, 1);
  }
  window.ZORPS_htmlSfx = {
    play(key, pitch) {
      key = safeKey(key);
      if (!audio || !key) return;
      const file = key.startsWith('voice_') ? 'sfx/voice/' + key + '.mp3' : 'sfx/' + key + '.mp3';
      const rate = Math.min(2, Math.max(0.5, Number(pitch) || 1));
      sound(file).then((buffer) => {
        if (!buffer) return;
        const src = audio.createBufferSource();
        src.buffer = buffer;
        src.playbackRate.value = rate;
        src.connect(sfxGain);
        src.onended = () => forget(key, src);
        if (!playing.has(key)) playing.set(key, []);
        playing.get(key).push(src);
        src.start();
      });
    },
    stopKey(key) {
      key = safeKey(key);
      for (const src of playing.get(key) || []) {
        try { src.stop(); } catch (e) { /* already ended */ }
      }
      playing.delete(key);
    },
    stop() {
      for (const key of Array.from(playing.keys())) this.stopKey(key);
    },
  };

  // Called inside the player's gesture: the only moment a browser lets audio start.
  window.ZORPS_unlockAudio = function () {
    if (!audio) return;
    if (audio.state !== 'running' && audio.resume) audio.resume();
    const rate = audio.sampleRate || 44100;
    const silent = audio.createBuffer(1, Math.max(1, Math.floor(rate / 20)), rate);
    const src = audio.createBufferSource();
    const gain = audio.createGain();
    gain.gain.value = 0.001;
    src.buffer = silent;
    src.connect(gain);
    gain.connect(audio.destination);
    src.start(0);
  };

  // Three loading clips over the game while a match is built.
  const CAPTIONS = ['Digging the battlefield…', 'Counting the zorps…', 'Filling the sea…'];
  window.ZORPS_htmlCutscene = {
    play(index) {
      const i = Math.min(2, Math.max(0, Math.floor(Number(index) || 0)));
      clip.className = 'on c' + i;
      clip.querySelector('.caption').textContent = CAPTIONS[i];
    },
    stop() {
      clip.className = '';
    },
  };

  // The right button opens the weapon panel, not the browser's menu.
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  canvas.addEventListener('pointerdown', () => canvas.focus());

  window.Module = {
    canvas,
    audioContext: audio,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    setStatus: (text) => {
      status.textContent = text || '';
    },
    monitorRunDependencies: (left) => {
      status.textContent = left > 0 ? 'Loading…' : '';
    },
    onRuntimeInitialized: () => {
      status.textContent = '';
    },
  };
})();
