// 符文守护 Rune Keeper: catch the falling runes with the lantern, dodge the shadow orbs.
// The canvas fills the view and follows its size. Inside the client the page tells the
// client its server name (window.external.getGsName) and every new message
// (window.external.getNewMsg); in a plain browser those calls are skipped.
(function () {
  'use strict';

  var SERVERS = {
    1: '晨曦之境',
    2: '暮光之城',
    3: '星辉王座'
  };
  var MESSAGES = [
    '公会消息：今晚八点灯塔集合 · Guild: meet at the lighthouse at 8 pm',
    '系统：符文双倍掉落进行中 · System: double runes are on',
    '好友「银月」向你问好 · Your friend Silvermoon says hello',
    '世界：暗影潮汐即将来临 · World: a shadow tide is coming'
  ];
  var FIRST_MESSAGE_MS = 6000;

  var params = new URLSearchParams(window.location.search);
  var serverNumber = parseInt(params.get('server'), 10);
  if (!(serverNumber > 0)) serverNumber = 1;
  var serverTitle = (SERVERS[serverNumber] || ('服务器 ' + serverNumber)) +
      '（' + serverNumber + '区）';
  var player = params.get('uid') || '守护者 Keeper';

  // Calls a method of the client's external object when the page runs inside the client.
  function callClient(name, arg) {
    var ext = window.external;
    if (!ext || typeof ext[name] !== 'function') return false;
    try {
      ext[name](arg);
      return true;
    } catch (e) {
      return false;
    }
  }

  function loadImage(src) {
    var img = new Image();
    img.src = src;
    return img;
  }
  var images = {
    rune: loadImage('/assets/rune.svg'),
    shade: loadImage('/assets/shade.svg'),
    backdrop: loadImage('/assets/backdrop.svg')
  };
  function ready(img) {
    return img.complete && img.naturalWidth > 0;
  }

  var canvas = document.getElementById('game');
  var ctx = canvas.getContext('2d');
  var view = { w: 0, h: 0, dpr: 1 };

  function resize() {
    var dpr = window.devicePixelRatio || 1;
    var w = Math.max(1, window.innerWidth);
    var h = Math.max(1, window.innerHeight);
    view.w = w;
    view.h = h;
    view.dpr = dpr;
    canvas.width = Math.round(w * dpr);
    canvas.height = Math.round(h * dpr);
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    keeper.x = Math.min(Math.max(keeper.x, 0), w);
  }

  var stars = [];
  for (var i = 0; i < 90; i++) {
    stars.push({ x: Math.random(), y: Math.random() * 0.7, r: Math.random() * 1.3 + 0.3,
                 t: Math.random() * Math.PI * 2 });
  }

  var keeper = { x: window.innerWidth / 2, target: null, speed: 0 };
  var keys = { left: false, right: false };
  var state = {
    phase: 'ready',  // ready, running, over
    score: 0,
    best: 0,
    lives: 3,
    items: [],
    sparks: [],
    spawnIn: 0,
    elapsed: 0,
    toast: null,
    messages: 0
  };
  try {
    state.best = parseInt(window.localStorage.getItem('runeKeeperBest'), 10) || 0;
  } catch (e) {
    state.best = 0;
  }

  function size() {
    return Math.max(26, Math.min(56, Math.min(view.w, view.h) / 12));
  }

  function start() {
    state.phase = 'running';
    state.score = 0;
    state.lives = 3;
    state.items = [];
    state.sparks = [];
    state.spawnIn = 0.3;
    state.elapsed = 0;
    document.documentElement.dataset.game = 'running';
  }

  function gameOver() {
    state.phase = 'over';
    if (state.score > state.best) {
      state.best = state.score;
      try {
        window.localStorage.setItem('runeKeeperBest', String(state.best));
      } catch (e) { /* storage may be unavailable */ }
    }
    document.documentElement.dataset.game = 'over';
  }

  function spawn() {
    var s = size();
    var shadeShare = Math.min(0.45, 0.2 + state.elapsed / 240);
    state.items.push({
      kind: Math.random() < shadeShare ? 'shade' : 'rune',
      x: s / 2 + Math.random() * Math.max(1, view.w - s),
      y: -s,
      vy: view.h * (0.22 + Math.random() * 0.18 + Math.min(0.35, state.elapsed / 150)),
      spin: Math.random() * Math.PI * 2
    });
  }

  function burst(x, y, color) {
    for (var k = 0; k < 14; k++) {
      var a = Math.random() * Math.PI * 2;
      var v = 60 + Math.random() * 160;
      state.sparks.push({ x: x, y: y, vx: Math.cos(a) * v, vy: Math.sin(a) * v, life: 0.6,
                          color: color });
    }
  }

  function newMessage() {
    var text = MESSAGES[state.messages % MESSAGES.length];
    state.messages += 1;
    state.toast = { text: text, life: 5 };
    callClient('getNewMsg', text);
    window.setTimeout(newMessage, 30000 + Math.random() * 15000);
  }

  function update(dt) {
    var s = size();
    var keeperY = view.h - s * 1.2;
    if (keys.left || keys.right) {
      keeper.target = null;
      keeper.x += (keys.right ? 1 : -1) * view.w * 0.7 * dt;
    } else if (keeper.target !== null) {
      keeper.x += (keeper.target - keeper.x) * Math.min(1, dt * 14);
    }
    keeper.x = Math.min(Math.max(keeper.x, s / 2), Math.max(s / 2, view.w - s / 2));

    for (var k = state.sparks.length - 1; k >= 0; k--) {
      var p = state.sparks[k];
      p.life -= dt;
      p.x += p.vx * dt;
      p.y += p.vy * dt;
      if (p.life <= 0) state.sparks.splice(k, 1);
    }
    if (state.toast) {
      state.toast.life -= dt;
      if (state.toast.life <= 0) state.toast = null;
    }
    if (state.phase !== 'running') return;

    state.elapsed += dt;
    state.spawnIn -= dt;
    if (state.spawnIn <= 0) {
      spawn();
      state.spawnIn = Math.max(0.28, 0.9 - state.elapsed / 120) * (0.6 + Math.random() * 0.8);
    }
    for (var j = state.items.length - 1; j >= 0; j--) {
      var it = state.items[j];
      it.y += it.vy * dt;
      it.spin += dt * 2;
      var dx = it.x - keeper.x;
      var dy = it.y - keeperY;
      if (dx * dx + dy * dy < (s * 0.8) * (s * 0.8)) {
        state.items.splice(j, 1);
        if (it.kind === 'rune') {
          state.score += 10;
          burst(it.x, it.y, '#f7df94');
        } else {
          state.lives -= 1;
          burst(it.x, it.y, '#b98cff');
          if (state.lives <= 0) gameOver();
        }
      } else if (it.y > view.h + s) {
        state.items.splice(j, 1);
      }
    }
  }

  function drawBackground(t) {
    var g = ctx.createLinearGradient(0, 0, 0, view.h);
    g.addColorStop(0, '#1a1240');
    g.addColorStop(0.6, '#0d1030');
    g.addColorStop(1, '#070818');
    ctx.fillStyle = g;
    ctx.fillRect(0, 0, view.w, view.h);
    var moon = ctx.createRadialGradient(view.w * 0.8, view.h * 0.18, 0, view.w * 0.8,
                                        view.h * 0.18, Math.min(view.w, view.h) * 0.25);
    moon.addColorStop(0, 'rgba(255, 242, 196, 0.9)');
    moon.addColorStop(0.12, 'rgba(232, 196, 106, 0.5)');
    moon.addColorStop(1, 'rgba(120, 70, 200, 0)');
    ctx.fillStyle = moon;
    ctx.fillRect(0, 0, view.w, view.h);
    for (var k = 0; k < stars.length; k++) {
      var st = stars[k];
      ctx.globalAlpha = 0.4 + 0.6 * Math.abs(Math.sin(t / 900 + st.t));
      ctx.fillStyle = '#fff8e0';
      ctx.beginPath();
      ctx.arc(st.x * view.w, st.y * view.h, st.r, 0, Math.PI * 2);
      ctx.fill();
    }
    ctx.globalAlpha = 1;
    if (ready(images.backdrop)) {
      var bw = Math.max(view.w, view.h * 2.4);
      var bh = bw / 4;
      ctx.drawImage(images.backdrop, (view.w - bw) / 2, view.h - bh, bw, bh);
    }
  }

  function drawItem(it, s) {
    var img = images[it.kind];
    ctx.save();
    ctx.translate(it.x, it.y);
    ctx.rotate(it.kind === 'rune' ? Math.sin(it.spin) * 0.3 : 0);
    if (ready(img)) {
      ctx.drawImage(img, -s / 2, -s / 2, s, s);
    } else {
      ctx.fillStyle = it.kind === 'rune' ? '#e8c46a' : '#6c4bb4';
      ctx.beginPath();
      ctx.arc(0, 0, s / 3, 0, Math.PI * 2);
      ctx.fill();
    }
    ctx.restore();
  }

  function drawKeeper(s, t) {
    var y = view.h - s * 1.2;
    var glow = ctx.createRadialGradient(keeper.x, y, 0, keeper.x, y, s * 1.4);
    glow.addColorStop(0, 'rgba(255, 236, 170, ' + (0.55 + 0.1 * Math.sin(t / 200)) + ')');
    glow.addColorStop(1, 'rgba(232, 196, 106, 0)');
    ctx.fillStyle = glow;
    ctx.beginPath();
    ctx.arc(keeper.x, y, s * 1.4, 0, Math.PI * 2);
    ctx.fill();
    ctx.fillStyle = '#2a1605';
    ctx.strokeStyle = '#e8c46a';
    ctx.lineWidth = 2;
    ctx.beginPath();
    ctx.moveTo(keeper.x - s * 0.28, y - s * 0.3);
    ctx.lineTo(keeper.x + s * 0.28, y - s * 0.3);
    ctx.lineTo(keeper.x + s * 0.2, y + s * 0.35);
    ctx.lineTo(keeper.x - s * 0.2, y + s * 0.35);
    ctx.closePath();
    ctx.fill();
    ctx.stroke();
    ctx.fillStyle = '#fff2c4';
    ctx.beginPath();
    ctx.arc(keeper.x, y + s * 0.02, s * 0.13, 0, Math.PI * 2);
    ctx.fill();
    ctx.beginPath();
    ctx.arc(keeper.x, y - s * 0.42, s * 0.12, Math.PI, 0);
    ctx.stroke();
  }

  function text(str, x, y, px, color, align) {
    ctx.font = px + 'px "Noto Serif CJK SC", "DejaVu Serif", serif';
    ctx.textAlign = align || 'left';
    ctx.textBaseline = 'middle';
    ctx.fillStyle = 'rgba(0, 0, 0, 0.6)';
    ctx.fillText(str, x + 1, y + 1);
    ctx.fillStyle = color;
    ctx.fillText(str, x, y);
  }

  function drawHud() {
    var px = Math.max(13, Math.min(20, view.w / 50));
    text(serverTitle + ' · ' + player, 14, px, px, '#cdb27a');
    text('符文 Runes ' + state.score + '   最佳 Best ' + state.best, view.w - 14, px, px,
         '#e8c46a', 'right');
    var hearts = '';
    for (var k = 0; k < 3; k++) hearts += k < state.lives ? '♥' : '♡';
    text(hearts, view.w - 14, px * 2.4, px, '#d87bd8', 'right');
    if (state.toast) {
      ctx.globalAlpha = Math.min(1, state.toast.life);
      var tw = Math.min(view.w - 40, ctx.measureText(state.toast.text).width + 40);
      ctx.fillStyle = 'rgba(40, 24, 86, 0.85)';
      ctx.strokeStyle = '#c9a24a';
      ctx.fillRect((view.w - tw) / 2, px * 3.2, tw, px * 2);
      ctx.strokeRect((view.w - tw) / 2, px * 3.2, tw, px * 2);
      text(state.toast.text, view.w / 2, px * 4.2, px * 0.8, '#f4ecd6', 'center');
      ctx.globalAlpha = 1;
    }
    if (state.phase !== 'running') {
      var big = Math.max(22, Math.min(48, view.w / 18));
      var title = state.phase === 'over' ? '光芒熄灭 The light fades' : '符文守护 Rune Keeper';
      text(title, view.w / 2, view.h * 0.4, big, '#e8c46a', 'center');
      text('点击或按空格开始 · Click or press Space to play', view.w / 2,
           view.h * 0.4 + big * 1.2, big * 0.45, '#b9a6e8', 'center');
      text('接住金色符文，躲开暗影法球 · Catch gold runes, dodge shadow orbs', view.w / 2,
           view.h * 0.4 + big * 1.9, big * 0.38, '#9f93c7', 'center');
    }
  }

  function draw(t) {
    var s = size();
    drawBackground(t);
    for (var k = 0; k < state.items.length; k++) drawItem(state.items[k], s);
    for (var j = 0; j < state.sparks.length; j++) {
      var p = state.sparks[j];
      ctx.globalAlpha = Math.max(0, p.life / 0.6);
      ctx.fillStyle = p.color;
      ctx.fillRect(p.x - 2, p.y - 2, 4, 4);
    }
    ctx.globalAlpha = 1;
    drawKeeper(s, t);
    drawHud();
  }

  var last = null;
  function frame(t) {
    var dt = last === null ? 0 : Math.min(0.05, (t - last) / 1000);
    last = t;
    update(dt);
    draw(t);
    window.requestAnimationFrame(frame);
  }

  function pointerX(ev) {
    var rect = canvas.getBoundingClientRect();
    return ev.clientX - rect.left;
  }
  canvas.addEventListener('pointermove', function (ev) {
    keeper.target = pointerX(ev);
  });
  canvas.addEventListener('pointerdown', function (ev) {
    keeper.target = pointerX(ev);
    if (state.phase !== 'running') start();
  });
  window.addEventListener('keydown', function (ev) {
    if (ev.key === 'ArrowLeft' || ev.key === 'a' || ev.key === 'A') keys.left = true;
    else if (ev.key === 'ArrowRight' || ev.key === 'd' || ev.key === 'D') keys.right = true;
    else if ((ev.key === ' ' || ev.key === 'Enter') && state.phase !== 'running') start();
    else return;
    ev.preventDefault();
  });
  window.addEventListener('keyup', function (ev) {
    if (ev.key === 'ArrowLeft' || ev.key === 'a' || ev.key === 'A') keys.left = false;
    if (ev.key === 'ArrowRight' || ev.key === 'd' || ev.key === 'D') keys.right = false;
  });
  window.addEventListener('resize', resize);

  // For whoever looks at the page from outside (tests, the curious).
  window.runeKeeper = {
    server: serverTitle,
    state: state,
    view: view
  };

  resize();
  document.documentElement.dataset.game = 'ready';
  callClient('getGsName', serverTitle);
  window.setTimeout(newMessage, FIRST_MESSAGE_MS);
  window.requestAnimationFrame(frame);
})();
