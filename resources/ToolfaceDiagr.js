// The toolface circle: draws the last toolface readings polled from "toolface.json" every
// two seconds, the toolface sector and the scale; the + and - cells set the lowest
// reliability mark of the readings drawn and keep it in the cookie "dost_lim".

var canvas = null;
var ctx = null;
var tfs = [];
var otkl0 = 0;
var otklDelta = 45;
var radius = 0;
var cx = 0;
var cy = 0;
var p = 8;

var textOffline = "\u041a\u043e\u0440\u0432\u0435\u043b\u0430 \u043d\u0435\u0434\u043e\u0441\u0442\u0443\u043f\u043d\u0430";
var textNoLink = "\u041d\u0435\u0442 \u0441\u0432\u044f\u0437\u0438 c KorvelHTTP";

function set_text(id, text) {
  document.getElementById(id).innerHTML = text;
}

// Compass degrees (0 at the top, clockwise) to the canvas's angle in radians.
function screen_angle(a) {
  return ((+a + 270) % 360) * Math.PI / 180;
}

function point_x(a, f) {
  return cx + f * radius * Math.cos(screen_angle(a));
}

function point_y(a, f) {
  return cy + f * radius * Math.sin(screen_angle(a));
}

function radial_stroke(a, f0, f1) {
  ctx.beginPath();
  ctx.moveTo(point_x(a, f0), point_y(a, f0));
  ctx.lineTo(point_x(a, f1), point_y(a, f1));
  ctx.stroke();
}

function draw() {
  var i, k;
  if (!ctx) return;
  ctx.clearRect(0, 0, canvas.width, canvas.height);

  ctx.lineWidth = 1;
  ctx.fillStyle = "rgb(0,0,127)";
  ctx.beginPath();
  ctx.arc(cx, cy, radius, 0, 2 * Math.PI, false);
  ctx.fill();

  if (otklDelta != 0) {
    ctx.fillStyle = "rgb(0,127,127)";
    ctx.beginPath();
    if (otklDelta >= 180) {
      // The sector spans the whole circle; its two ends would fall on one angle.
      ctx.arc(cx, cy, radius, 0, 2 * Math.PI, false);
    } else {
      ctx.moveTo(cx, cy);
      ctx.arc(cx, cy, radius, screen_angle(otkl0 - otklDelta), screen_angle(otkl0 + otklDelta),
              false);
      ctx.closePath();
    }
    ctx.fill();
  }

  ctx.strokeStyle = "rgb(200,200,200)";
  ctx.lineWidth = 1;
  for (i = 30; i < 360; i += 30) radial_stroke(i, 1, 1.03);
  ctx.lineWidth = 4;
  for (i = 90; i < 360; i += 90) radial_stroke(i, 1, 1.05);

  ctx.strokeStyle = "rgb(255,255,0)";
  ctx.lineWidth = 3;
  k = Math.min(tfs.length, 10);
  for (i = 0; i < k; i++) {
    radial_stroke(tfs[i], 1 - i / k, 0);
    ctx.lineWidth = 1;
  }
}

// The limit control stands clear of the circle beside the square that holds it: on its right
// in a wide window, under its right edge in a tall one; in the square's top right corner when
// neither side has room for it.
function place_panel(panel, m) {
  var left = m - panel.offsetWidth;
  var top = 0;
  if (canvas.width - m >= panel.offsetWidth) left = m;
  else if (canvas.height - m >= panel.offsetHeight) top = m;
  panel.style.left = left + "px";
  panel.style.top = top + "px";
}

function on_resize() {
  var m, zero;
  if (!canvas) return;
  canvas.width = document.documentElement.clientWidth;
  canvas.height = document.documentElement.clientHeight;
  m = Math.min(canvas.width, canvas.height);
  cx = m / 2;
  cy = m / 2;
  radius = 0.9 * m / 2;
  place_panel(document.getElementById("rightPanel"), m);
  zero = document.getElementById("Zero");
  zero.style.left = ((m - zero.offsetWidth) / 2) + "px";
  zero.style.top = Math.max(0, m / 2 - radius - zero.offsetHeight) + "px";
  draw();
  show_if_stale();
}

// The limit kept in the cookie; 8 when there is none or it is no number.
function read_dost_lim() {
  var pieces = document.cookie.split(";");
  var i, piece, value;
  for (i = 0; i < pieces.length; i++) {
    piece = pieces[i].replace(/^ +/, "");
    if (piece.indexOf("dost_lim=") == 0) {
      value = piece.substring(9);
      if (value == "" || !isFinite(Number(value))) return 8;
      return Number(value);
    }
  }
  return 8;
}

function dost_chg(k) {
  var expires = new Date();
  p = Math.max(1, Math.min(9, p + k));
  set_text("dostV", p);
  expires.setTime(expires.getTime() + 365 * 24 * 60 * 60 * 1000);
  document.cookie = "dost_lim=" + p + "; expires=" + expires.toUTCString();
  return 1;
}

function ajax_create_request() {
  var req;
  if (typeof XMLHttpRequest == "undefined")
    throw new Error("Your browser does not support request objects");
  req = new XMLHttpRequest();
  if (req.readyState == null) {
    req.readyState = 1;
    req.addEventListener("load", function () {
      req.readyState = 4;
      if (typeof req.onreadystatechange == "function") req.onreadystatechange();
    }, false);
  }
  return req;
}

// A poll's answer takes milliseconds from a server nearby and a second or two over a weak
// wireless link; over a slower link, whose round trip is more than half the server's 5-s idle
// time-out, every poll needs a new connection and its answer takes some 10 s. A poll counts as
// overdue once it has gone unanswered for 1.5 times the usual answer time (the median of the
// last five), at least 5 s and at most 15 s; and the data drawn counts as stale once the last
// good answer is older than that overdue time and the gap before the next poll, or, before any
// answer came, once the page has been open for the overdue time. The no-link text stands for
// either: so a hung server or link (the process stopped, the computer frozen, the network gone
// without a reset) shows within some 7 s of the last answer on a fast link, instead of the
// status claiming live data for as long as the hang lasts, while a slow link that answers
// every time shows its data. Staleness goes by the wall clock and is checked whenever the
// script runs (each poll's start, its timers, a resize, the page shown again): timers can be
// held up for a long time (a phone's browser in the background, a busy computer), and the page
// then shows the text at once, not only once the next poll is overdue in turn.
var pollOverdueMinMs = 5000;
var pollOverdueMaxMs = 15000;
var answerTimes = [];
var pollGapMs = 2000;
var staleAt = 0;

// An overdue poll stays open up to this limit, and an answer that comes by then still counts;
// only then is it given up on and aborted, and the next poll follows as after any failure.
// Each poll starts after the previous one has ended, so no request ever waits behind another
// to the same address.
var pollTimeoutMs = 20000;

function note_answer_time(ms) {
  answerTimes.push(ms);
  if (answerTimes.length > 5) answerTimes.shift();
}

function poll_overdue_ms() {
  var sorted = answerTimes.slice().sort(function (a, b) {
    return a - b;
  });
  var usual = sorted.length ? sorted[Math.floor(sorted.length / 2)] : 0;
  return Math.min(pollOverdueMaxMs, Math.max(pollOverdueMinMs, 1.5 * usual));
}

function show_if_stale() {
  if (new Date().getTime() >= staleAt) set_text("KorvelState", textNoLink);
}

// Calls exactly one of the handlers: on_success with the body of a status 200 answer, or
// on_failure for any other status, for a request that ends without an answer and for one
// still unanswered after pollTimeoutMs, which is aborted then.
function ajax_async_get(on_success, on_failure) {
  var req = ajax_create_request();
  var done = false;
  var timer = setTimeout(function () {
    if (done) return;
    done = true;
    if (typeof req.abort == "function") req.abort();
    on_failure();
  }, pollTimeoutMs);
  req.onreadystatechange = function () {
    if (req.readyState != 4 || done) return;
    done = true;
    clearTimeout(timer);
    if (req.status == 200) on_success(req.responseText);
    else on_failure();
  };
  req.open("GET", "toolface.json", true);
  req.send(null);
}

function req_failed() {
  set_text("KorvelState", textNoLink);
  setTimeout(start_req, pollGapMs);
}

function req_done(body) {
  var doc;
  try {
    doc = JSON.parse(body);
  } catch (e) {
    doc = null;
  }
  if (doc === null || typeof doc != "object") {
    req_failed();
    return;
  }
  set_text("Magn", doc.Magn === true ? "M" : "");
  if (doc.tfs instanceof Array) tfs = doc.tfs;
  if (typeof doc.otkl0 == "number") otkl0 = doc.otkl0;
  if (typeof doc.otklDelta == "number") otklDelta = doc.otklDelta;
  staleAt = new Date().getTime() + pollGapMs + poll_overdue_ms();
  set_text("KorvelState", doc.KorvelOnline === true ? "" : textOffline);
  draw();
  setTimeout(start_req, pollGapMs);
}

// The text stands once the poll is overdue, or earlier once the data drawn is stale: at once
// when the timers were held up so long that it is stale already.
function start_req() {
  var sentAt = new Date().getTime();
  var overdue;
  show_if_stale();
  overdue = setTimeout(function () {
    set_text("KorvelState", textNoLink);
  }, Math.max(0, Math.min(poll_overdue_ms(), staleAt - sentAt)));
  ajax_async_get(function (body) {
    clearTimeout(overdue);
    note_answer_time(new Date().getTime() - sentAt);
    req_done(body);
  }, function () {
    clearTimeout(overdue);
    req_failed();
  });
}

function on_load() {
  canvas = document.getElementById("canvas");
  ctx = canvas.getContext ? canvas.getContext("2d") : null;
  p = read_dost_lim();
  set_text("dostV", p);
  staleAt = new Date().getTime() + poll_overdue_ms();
  // A phone's browser holds the page's timers while it is in the background or kept in its
  // history; it is shown again with these events.
  if (document.addEventListener) {
    document.addEventListener("visibilitychange", show_if_stale, false);
    window.addEventListener("pageshow", show_if_stale, false);
  }
  on_resize();
  start_req();
}
