#!/usr/bin/env node
// A PLC of an Asuan line as the station sees it: an OPC UA server (security None, anonymous)
// with the line's tags, that hands boxes over the way the controller does: the characters of
// the box reading into the 32 character tags (one character code each, empty text past the
// end), then 1 into the reading-available tag, and the next box only after the station wrote 0
// to it and is ready again (ERP-ready tag back at 1). It resets each heartbeat tag to 0 when
// the station sets it, and reports everything on stdout, one event a line.
//
// Commands on stdin, one a line:
//   offer <text>            queue a box reading
//   offer-values <json>     queue a box given as the 32 raw tag values (numbers or texts)
//   set <tag> <json>        set a tag ("ns=1;s=" is implied)
//   get <tag>               answers "value <tag> <json>"
//   quit
'use strict';

const readline = require('readline');
const opcua = require('node-opcua');

const usage = `usage: plc_sim.js [options] [box reading ...]
  --port N              listen on port N (default 4840)
  --ident NAME          reading-available tag (default Linha01.Identificador)
  --read NAME           character tags NAME[0] .. NAME[31] (default Linha01.Leitura)
  --write NAME          ERP-ready tag (default Linha01.ERPDisponivel)
  --omit NAME           leave the tag NAME out (repeatable)
  --interval-ms N       pause before offering the next box (default 0)
  --publishing-ms N     fastest publishing interval the server grants (default 10)
  --quiet-heartbeat     do not report every heartbeat
Box readings given as arguments are offered in turn once the station is ready.`;

function parseArguments(argv) {
    const options = {
        port: 4840, ident: 'Linha01.Identificador', read: 'Linha01.Leitura', write: 'Linha01.ERPDisponivel',
        omit: new Set(), intervalMs: 0, publishingMs: 10, quietHeartbeat: false, boxes: [],
    };
    for (let i = 0; i < argv.length; ++i) {
        const argument = argv[i];
        const next = () => {
            if (i + 1 >= argv.length) throw new Error(`${argument} needs a value`);
            return argv[++i];
        };
        switch (argument) {
        case '--help': console.log(usage); process.exit(0); break;
        case '--port': options.port = Number(next()); break;
        case '--ident': options.ident = next(); break;
        case '--read': options.read = next(); break;
        case '--write': options.write = next(); break;
        case '--omit': options.omit.add(next()); break;
        case '--interval-ms': options.intervalMs = Number(next()); break;
        case '--publishing-ms': options.publishingMs = Number(next()); break;
        case '--quiet-heartbeat': options.quietHeartbeat = true; break;
        default:
            if (argument.startsWith('--')) throw new Error(`unknown option ${argument}\n${usage}`);
            options.boxes.push(argument);
        }
    }
    if (!Number.isInteger(options.port) || options.port < 1 || options.port > 65535)
        throw new Error('--port needs a port number');
    return options;
}

function report(...words) {
    process.stdout.write(words.join(' ') + '\n');
}

// A box reading as the 32 tag values: character codes, empty text past its end.
function tagValuesOf(text) {
    const values = [];
    for (let i = 0; i < 32; ++i)
        values.push(i < text.length ? text.charCodeAt(i) : '');
    return values;
}

function variantOf(value) {
    if (value === null || value === undefined)
        return new opcua.Variant({ dataType: opcua.DataType.Null });
    if (typeof value === 'number')
        return new opcua.Variant({ dataType: opcua.DataType.Int16, value });
    return new opcua.Variant({ dataType: opcua.DataType.String, value: String(value) });
}

function plainValue(variable) {
    const value = variable.readValue().value.value;
    return value === undefined ? null : value;
}

class Plc {
    constructor(options, namespace, folder) {
        this.options = options;
        this.tags = new Map();
        this.queue = options.boxes.map((text) => ({ text, values: tagValuesOf(text) }));
        this.offered = null;
        this.count = 0;
        this.heartbeats = { Linha01: 0, Linha02: 0 };
        this.waitingToOffer = false;

        const add = (name, dataType, value) => {
            if (options.omit.has(name)) return null;
            const variable = namespace.addVariable({
                componentOf: folder, browseName: name, nodeId: `s=${name}`, dataType,
                minimumSamplingInterval: 0,
                accessLevel: 'CurrentRead | CurrentWrite', userAccessLevel: 'CurrentRead | CurrentWrite',
            });
            variable.setValueFromSource(value);
            this.tags.set(name, variable);
            return variable;
        };
        const int16 = (value) => new opcua.Variant({ dataType: opcua.DataType.Int16, value });

        this.ready = add(options.write, 'Int16', int16(0));
        this.ident = add(options.ident, 'Int16', int16(0));
        this.characters = [];
        for (let i = 0; i < 32; ++i)
            this.characters.push(add(`${options.read}[${i}]`, 'BaseDataType', variantOf('')));
        for (const line of ['Linha01', 'Linha02']) {
            const heartbeat = add(`HeartBit_${line}`, 'Int16', int16(0));
            if (heartbeat) heartbeat.on('value_changed', (dataValue) => this.onHeartbeat(line, heartbeat, dataValue));
        }
        if (this.ready) this.ready.on('value_changed', (dataValue) => {
            report('erp-ready', dataValue.value.value);
            this.offerWhenReady();
        });
        if (this.ident) this.ident.on('value_changed', (dataValue) => {
            report('ident', dataValue.value.value);
            if (dataValue.value.value === 0) this.onTaken();
        });
    }

    onHeartbeat(line, variable, dataValue) {
        if (dataValue.value.value !== 1) return;
        this.heartbeats[line] += 1;
        if (!this.options.quietHeartbeat) report('heartbeat', line, this.heartbeats[line]);
        // The controller takes the beat: back to 0, so that the next "1" is seen again.
        setImmediate(() => variable.setValueFromSource(new opcua.Variant({ dataType: opcua.DataType.Int16, value: 0 })));
    }

    stationReady() {
        return this.ready && this.ident && plainValue(this.ready) === 1 && plainValue(this.ident) === 0;
    }

    offerWhenReady() {
        if (this.offered || this.waitingToOffer || this.queue.length === 0 || !this.stationReady()) return;
        this.waitingToOffer = true;
        setTimeout(() => {
            this.waitingToOffer = false;
            if (this.offered || this.queue.length === 0 || !this.stationReady()) return;
            this.offer(this.queue.shift());
        }, this.options.intervalMs);
    }

    offer(box) {
        box.values.forEach((value, i) => {
            if (this.characters[i]) this.characters[i].setValueFromSource(variantOf(value));
        });
        this.count += 1;
        this.offered = { number: this.count, box, since: process.hrtime.bigint() };
        report('offered', this.count, box.text);
        this.ident.setValueFromSource(new opcua.Variant({ dataType: opcua.DataType.Int16, value: 1 }));
    }

    onTaken() {
        if (!this.offered) return;
        const latencyMs = Number(process.hrtime.bigint() - this.offered.since) / 1e6;
        report('taken', this.offered.number, latencyMs.toFixed(3), this.offered.box.text);
        this.offered = null;
        this.offerWhenReady();
    }

    tag(name) {
        const variable = this.tags.get(name.replace(/^ns=1;s=/, ''));
        if (!variable) throw new Error(`no tag ${name}`);
        return variable;
    }

    command(line) {
        const [verb, ...rest] = line.trim().split(' ');
        const argument = rest.join(' ');
        switch (verb) {
        case '': return;
        case 'offer':
            this.queue.push({ text: argument, values: tagValuesOf(argument) });
            break;
        case 'offer-values': {
            const values = JSON.parse(argument);
            this.queue.push({ text: JSON.stringify(values), values });
            break;
        }
        case 'set': {
            const [name, ...json] = rest;
            this.tag(name).setValueFromSource(variantOf(JSON.parse(json.join(' '))));
            break;
        }
        case 'get':
            report('value', argument, JSON.stringify(plainValue(this.tag(argument))));
            return;
        case 'quit':
            process.emit('SIGTERM');
            return;
        default:
            throw new Error(`unknown command ${verb}`);
        }
        this.offerWhenReady();
    }
}

async function main() {
    const options = parseArguments(process.argv.slice(2));
    // A PLC's server answers faster than node-opcua's default of 50 ms allows.
    opcua.Subscription.minimumPublishingInterval = options.publishingMs;

    const server = new opcua.OPCUAServer({
        port: options.port,
        hostname: '127.0.0.1',
        securityModes: [opcua.MessageSecurityMode.None],
        securityPolicies: [opcua.SecurityPolicy.None],
        allowAnonymous: true,
        buildInfo: { productName: 'Asuan line PLC simulator' },
    });
    await server.initialize();
    const addressSpace = server.engine.addressSpace;
    const namespace = addressSpace.getOwnNamespace();
    const folder = namespace.addObject({ organizedBy: addressSpace.rootFolder.objects, browseName: 'PLC' });
    const plc = new Plc(options, namespace, folder);

    server.on('create_session', () => report('session-created'));
    server.on('session_closed', () => report('session-closed'));
    await server.start();
    report('listening', options.port);

    const input = readline.createInterface({ input: process.stdin });
    input.on('line', (line) => {
        try {
            plc.command(line);
        } catch (error) {
            report('error', error.message);
        }
    });
    let stopping = false;
    const stop = async () => {
        if (stopping) return;
        stopping = true;
        await server.shutdown(0);
        report('stopped');
        process.exit(0);
    };
    process.on('SIGTERM', stop);
    process.on('SIGINT', stop);
    input.on('close', () => { if (!process.stdin.isTTY && options.boxes.length === 0) stop(); });
}

main().catch((error) => {
    process.stderr.write(`plc_sim: ${error.message}\n`);
    process.exit(1);
});
