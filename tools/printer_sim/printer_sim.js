#!/usr/bin/env node
// Network label printer simulator: listens on a raw printer port, keeps the bytes of every
// connection as one label file and renders each ZPL label to a PNG picture beside it.
//   printer_sim.js [--port 9100] [--out folder]
'use strict';

const fs = require('fs');
const net = require('net');
const path = require('path');

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

if (process.argv.includes('--help')) {
  console.log('printer_sim.js [--port 9100] [--out folder]: keeps each received label as label-NNN.zpl and renders it to label-NNN.png');
  process.exit(0);
}

const port = Number(option('--port', '9100'));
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

const server = net.createServer((socket) => {
  const chunks = [];
  socket.on('data', (chunk) => chunks.push(chunk));
  socket.on('error', () => {});
  socket.on('close', async () => {
    const bytes = Buffer.concat(chunks);
    if (bytes.length === 0) return;
    count += 1;
    const base = path.join(out, `label-${String(count).padStart(3, '0')}`);
    fs.writeFileSync(`${base}.zpl`, bytes);
    await render(bytes.toString('utf8'), `${base}.png`);
    console.log(`printer_sim: label ${count} (${bytes.length} bytes) -> ${base}.zpl`);
  });
});

server.listen(port, '127.0.0.1', () => console.log(`printer_sim: listening on 127.0.0.1:${port}, labels in ${out}`));
process.on('SIGTERM', () => server.close(() => process.exit(0)));
process.on('SIGINT', () => server.close(() => process.exit(0)));
