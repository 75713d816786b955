#!/usr/bin/env node
// Network label printer simulator: listens on a raw printer port, keeps the bytes of every
// connection as one label file and renders each ZPL label to a PNG picture beside it. It answers
// the host status query ~HS with its state; a label that arrives while it is not ready is lost,
// as a printer without paper loses it.
//   printer_sim.js [--port 9100] [--out folder] [--state ready|paper-out,head-open,ribbon-out,paused]
//                  [--no-host-status]
// Lines on stdin (a pipe): "state <states>" changes the state, "offline" closes the port (connections
// are refused), "online" listens again on the same port.
'use strict';

const fs = require('fs');
const net = require('net');
const path = require('path');

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

if (process.argv.includes('--help')) {
  console.log('printer_sim.js [--port 9100] [--out folder] [--state ready|paper-out,head-open,ribbon-out,paused] [--no-host-status]:');
  console.log('  keeps each received label as label-NNN.zpl and renders it to label-NNN.png; answers ~HS with its state;');
  console.log('  stdin lines: "state <states>", "offline" (port closed), "online"');
  process.exit(0);
}

// --port 0 takes a free port; it is kept for going online again.
let port = Number(option('--port', '9100'));
const out = option('--out', path.join(process.cwd(), 'labels'));
fs.mkdirSync(out, { recursive: true });

// The renderer needs Web Crypto's getRandomValues, which Node 18 gives scripts only as a module.
if (!globalThis.crypto) globalThis.crypto = require('crypto').webcrypto;

let renderer = null;
try {
  renderer = require('zpl-renderer-js');
} catch (e) {
  const why = e.code === 'MODULE_NOT_FOUND' ? 'is not installed (npm ci in tools/printer_sim)' : `does not load (${e.message || e})`;
  console.error(`printer_sim: zpl-renderer-js ${why}; labels are kept without pictures`);
}

const knownStates = ['paper-out', 'head-open', 'ribbon-out', 'paused'];

// The set of conditions of a state text: "ready" (or empty) is none.
function parseState(text) {
  const states = new Set();
  for (const word of String(text || '').split(',').map((w) => w.trim()).filter((w) => w && w !== 'ready')) {
    if (!knownStates.includes(word)) throw new Error(`unknown state ${word} (ready, ${knownStates.join(', ')})`);
    states.add(word);
  }
  return states;
}

function stateText() {
  return state.size === 0 ? 'ready' : [...state].join(',');
}

let state;
try {
  state = parseState(option('--state', 'ready'));
} catch (e) {
  console.error(`printer_sim: ${e.message}`);
  process.exit(2);
}
const answersHostStatus = !process.argv.includes('--no-host-status');

// The three host status strings of the ZPL manual's ~HS: string 1 carries paper out and pause,
// string 2 head up and ribbon out.
function hostStatus() {
  const flag = (name) => (state.has(name) ? '1' : '0');
  const one = `014,${flag('paper-out')},${flag('paused')},1218,000,0,0,0,000,0,0,0`;
  const two = `001,0,${flag('head-open')},${flag('ribbon-out')},0,2,6,0,00000000,1,000`;
  const three = '1234,0';
  return Buffer.from(`\x02${one}\x03\r\n\x02${two}\x03\r\n\x02${three}\x03\r\n`, 'latin1');
}

let count = 0;

// 4 x 2 inch labels at 8 dots per mm (203 dpi).
async function render(zpl, pngFile) {
  if (!renderer || !zpl.includes('^XA')) return;
  try {
    const png = await renderer.Render(zpl, 101.6, 50.8, 8);
    fs.writeFileSync(pngFile, Buffer.from(png, 'base64'));
  } catch (e) {
    console.error(`printer_sim: could not render ${pngFile}: ${e.message || e}`);
  }
}

const connections = new Set();

function serve(socket) {
  connections.add(socket);
  let bytes = Buffer.alloc(0);
  socket.on('data', (chunk) => {
    bytes = Buffer.concat([bytes, chunk]);
    // ~HS is a command, answered at once and not part of any label.
    let at;
    while ((at = bytes.indexOf('~HS')) >= 0) {
      bytes = Buffer.concat([bytes.subarray(0, at), bytes.subarray(at + 3)]);
      if (answersHostStatus) {
        socket.write(hostStatus());
        console.log(`printer_sim: host status ${stateText()}`);
      } else {
        console.log('printer_sim: host status asked, not answered');
      }
    }
  });
  socket.on('error', () => {});
  socket.on('close', async () => {
    connections.delete(socket);
    if (bytes.length === 0) return;
    if (state.size > 0) {
      console.log(`printer_sim: label lost (${bytes.length} bytes) while ${stateText()}`);
      return;
    }
    count += 1;
    const base = path.join(out, `label-${String(count).padStart(3, '0')}`);
    fs.writeFileSync(`${base}.zpl`, bytes);
    await render(bytes.toString('utf8'), `${base}.png`);
    console.log(`printer_sim: label ${count} (${bytes.length} bytes) -> ${base}.zpl`);
  });
}

let server = null;

function listen() {
  if (server) return;
  server = net.createServer(serve);
  server.on('error', (e) => {
    console.error(`printer_sim: cannot listen on 127.0.0.1:${port}: ${e.message}`);
    process.exit(1);
  });
  server.listen(port, '127.0.0.1', () => {
    port = server.address().port;
    console.log(`printer_sim: listening on 127.0.0.1:${port}, labels in ${out}`);
  });
}

// Stops listening and drops the open connections: the port refuses until "online".
function close(done) {
  if (!server) {
    done();
    return;
  }
  const closing = server;
  server = null;
  for (const socket of connections) socket.destroy();
  closing.close(done);
}

function command(line) {
  const [word, ...rest] = line.trim().split(/\s+/);
  if (!word) return;
  if (word === 'state') {
    try {
      state = parseState(rest.join(','));
      console.log(`printer_sim: state ${stateText()}`);
    } catch (e) {
      console.error(`printer_sim: ${e.message}`);
    }
  } else if (word === 'offline') {
    close(() => console.log(`printer_sim: offline (127.0.0.1:${port} refuses)`));
  } else if (word === 'online') {
    listen();
  } else {
    console.error(`printer_sim: unknown command ${word} (state, offline, online)`);
  }
}

// Commands come through a pipe; a terminal is left alone, so that the simulator run in the
// background of a shell is not stopped for reading it.
let pending = '';
if (!process.stdin.isTTY) {
  process.stdin.setEncoding('utf8');
  process.stdin.on('data', (text) => {
    pending += text;
    let end;
    while ((end = pending.indexOf('\n')) >= 0) {
      command(pending.slice(0, end));
      pending = pending.slice(end + 1);
    }
  });
}

listen();
process.on('SIGTERM', () => close(() => process.exit(0)));
process.on('SIGINT', () => close(() => process.exit(0)));
