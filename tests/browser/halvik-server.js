// What the page tests share: a temporary program folder with the built server, its users and
// Server.xml, the server started in it on free ports, headless Chromium kept to 127.0.0.1,
// and the clicks that post a page back.
'use strict';

const { chromium } = require('playwright-core');
const { spawn } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');

// A stored password in the form every program of the system writes.
function passwordHash(password) {
    const salt = crypto.randomBytes(12);
    const hash = crypto.pbkdf2Sync(password, salt, 200000, 21, 'sha256');
    return `$p1$${salt.toString('base64')}$${hash.toString('base64')}`;
}

const USER_FIELDS = [
    ['UserID', 'i4'], ['Username', 'string', 50], ['userpassword', 'string', 50],
    ['Firstname', 'string', 25], ['LastName', 'string', 30], ['UserActive', 'boolean'],
    ['Port', 'i4'], ['fullaccess', 'boolean'], ['AudioProfile', 'string', 50],
    ['CustomAudProfile', 'string', 300], ['VideoProfile', 'string', 50],
    ['CustomVidProfile', 'string', 300], ['AudioAccess', 'boolean'], ['VideoAccess', 'boolean'],
    ['ImageAccess', 'boolean'], ['TVAccess', 'boolean'], ['CameraAccess', 'boolean'],
    ['DVDAccess', 'boolean'], ['DesktopAccess', 'boolean'], ['AdminAccess', 'boolean'],
    ['DocAccess', 'boolean'], ['BookMarkAccess', 'boolean'],
];

// The fields of Device.xml, the station table.
const DEVICE_FIELDS = [
    ['StationID', 'i4'], ['StationName', 'string', 75], ['ServerType', 'string', 10], ['Port', 'i4'],
    ['DeviceIndex', 'i4'], ['MaxUsers', 'i4'], ['Active', 'boolean'], ['Playlist', 'string', 1300],
    ['Drive', 'string', 2], ['AudioIn', 'string', 300], ['VideoIn', 'string', 300], ['ProfileID', 'string', 50],
    ['CustomProfile', 'string', 1300], ['TVInput', 'string', 20], ['TVStation', 'i4'], ['MuteLineIn', 'boolean'],
    ['DeviceName', 'string', 300],
];

function xmlAttr(value) {
    return String(value).replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');
}

function datapacket(fields, rows) {
    const defs = fields.map(([name, type, width]) =>
        `<FIELD attrname="${name}" fieldtype="${type}"${width ? ` WIDTH="${width}"` : ''}/>`).join('');
    const body = rows.map((row) => '<ROW ' + Object.entries(row)
        .map(([k, v]) => `${k}="${xmlAttr(v)}"`).join(' ') + '/>').join('');
    return `<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>${defs}` +
           `</FIELDS><PARAMS/></METADATA><ROWDATA>${body}</ROWDATA></DATAPACKET>`;
}

// The first port the system hands out for outgoing connections.
function firstEphemeralPort() {
    try {
        const first = Number(fs.readFileSync('/proc/sys/net/ipv4/ip_local_port_range', 'utf8').trim().split(/\s+/)[0]);
        return first > 11000 && first <= 65535 ? first : 32768;
    } catch {
        return 32768;
    }
}

function bindable(port) {
    return new Promise((resolve) => {
        const server = net.createServer();
        server.once('error', () => resolve(false));
        server.listen(port, '0.0.0.0', () => server.close(() => resolve(true)));
    });
}

// A port nothing listens on, below the ports the system gives outgoing connections, so that no
// client of a test running beside this one takes it before the server under test binds it.
async function freePort() {
    const low = 10000;
    const high = firstEphemeralPort() - 1;
    for (let attempt = 0; attempt < 1000; attempt++) {
        const port = low + crypto.randomInt(high - low + 1);
        if (await bindable(port)) return port;
    }
    throw new Error('no free port');
}

async function waitForListening(port, child) {
    // A minute: a start while the whole suite starts beside it can take far longer than usual.
    for (let i = 0; i < 600; i++) {
        if (child.exitCode !== null) throw new Error(`Halvik exited with ${child.exitCode}`);
        const open = await new Promise((resolve) => {
            const socket = net.connect(port, '127.0.0.1', () => { socket.end(); resolve(true); });
            socket.on('error', () => resolve(false));
        });
        if (open) return;
        await new Promise((r) => setTimeout(r, 100));
    }
    throw new Error('Halvik did not start listening');
}

// A program folder of the built server with `users` ({ name, password, access: ['AdminAccess', ...],
// and the personal stream's port when the user has one }).
function makeProgramFolder(built, port, sslPort, users) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'halvik-pages-'));
    fs.copyFileSync(path.join(built, 'Halvik'), path.join(folder, 'Halvik'));
    fs.chmodSync(path.join(folder, 'Halvik'), 0o755);
    fs.cpSync(path.join(built, 'Templates'), path.join(folder, 'Templates'), { recursive: true });
    fs.cpSync(path.join(built, 'Files'), path.join(folder, 'Files'), { recursive: true });
    fs.writeFileSync(path.join(folder, 'Server.xml'), datapacket(
        [['Title', 'string', 75], ['ServerURL', 'string', 400], ['Port', 'i4'], ['SSLPort', 'i4'],
         ['SessionTimeout', 'i4'], ['LogOutFile', 'string', 300], ['AccessDeniedFile', 'string', 300],
         ['SessionTimeOutFile', 'string', 300], ['MaxLogEntries', 'i4'], ['LogActive', 'boolean']],
        [{ Title: 'Halvik', Port: port, SSLPort: sslPort, LogOutFile: 'logout1.htm',
           AccessDeniedFile: 'Denied', MaxLogEntries: 1000, LogActive: 'TRUE' }]));
    const rows = users.map((user, i) => {
        const row = { UserID: 1001 + i, Username: user.name, userpassword: passwordHash(user.password),
                      UserActive: 'TRUE', Port: user.port || 0 };
        for (const [name] of USER_FIELDS.slice(12)) row[name] = user.access.includes(name) ? 'TRUE' : 'FALSE';
        fs.mkdirSync(path.join(folder, 'Users', user.name), { recursive: true });
        return row;
    });
    fs.writeFileSync(path.join(folder, 'Users.xml'), datapacket(USER_FIELDS, rows));
    fs.mkdirSync(path.join(folder, '.runtime'), { mode: 0o700 });
    return folder;
}

// Starts the server of `folder` without a display, with `extraEnv` in its environment, and waits
// until it listens on `port`. With `keepDisplay` it keeps $DISPLAY (the X screen that desktop
// snapshots copy) while its own window stays offscreen.
// A program folder of the built server on free web and SSL ports with one account, alice, who
// may see pictures and the camera and administer: what the session tests sign in as.
async function aliceProgramFolder(built) {
    const port = await freePort();
    const folder = makeProgramFolder(built, port, await freePort(),
                                     [{ name: 'alice', password: 's3cret',
                                        access: ['ImageAccess', 'CameraAccess', 'AdminAccess'] }]);
    return { folder, port };
}

async function startHalvik(folder, port, extraEnv = {}, { keepDisplay = false } = {}) {
    const env = { ...process.env, XDG_RUNTIME_DIR: path.join(folder, '.runtime'),
                  XDG_CONFIG_HOME: path.join(folder, '.config'), HALVIK_IPLOOKUP_DEFAULT: '', ...extraEnv };
    if (!keepDisplay)
        delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    delete env.QT_QPA_PLATFORM;
    if (keepDisplay)
        env.QT_QPA_PLATFORM = 'offscreen';
    const child = spawn(path.join(folder, 'Halvik'), [], { cwd: folder, env, stdio: 'inherit' });
    try {
        await waitForListening(port, child);
    } catch (error) {
        // A server left running would hold the test's output open after the test has ended.
        child.kill('SIGKILL');
        throw error;
    }
    return child;
}

async function stopHalvik(child) {
    child.kill('SIGTERM');
    await new Promise((resolve) => { if (child.exitCode !== null) resolve(); else child.on('exit', resolve); });
}

// Headless Chromium with its own profile, reaching nothing but 127.0.0.1. Playwright's request
// routing, which keeps it there, turns the HTTP cache off; with `httpCache` the browser keeps
// its cache and is kept to loopback by a proxy that is not there instead (loopback addresses
// bypass it).
async function launchChromium(profile, { httpCache = false } = {}) {
    const args = ['--headless', '--no-sandbox', '--no-first-run', '--disable-background-networking',
                  '--disable-component-update', '--disable-sync'];
    if (httpCache)
        args.push('--proxy-server=http://127.0.0.1:9');
    const context = await chromium.launchPersistentContext(profile, {
        executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
        headless: true,
        args,
    });
    if (!httpCache)
        await context.route(/^(?!http:\/\/127\.0\.0\.1[:/]).*/, (route) => route.abort());
    // Every wait is for a condition; on a machine running the whole suite at once a page can
    // take longer than Playwright's 30 s default to come back.
    context.setDefaultTimeout(90000);
    return context;
}

// Clicks something that posts the page back and waits for the next page.
async function post(page, locator) {
    await Promise.all([page.waitForNavigation(), locator.click()]);
}

async function barItem(page, caption) {
    await post(page, page.locator('.hvMenuBar > li > a', { hasText: new RegExp(`^${caption}$`) }));
}

async function signIn(page, base, name, password) {
    await page.goto(`${base}/`);
    await page.fill('[name="RegionLogin.IWRegion1.eUsername"]', name);
    await page.fill('[name="RegionLogin.IWRegion1.ePassword"]', password);
    await post(page, page.locator('input[value="Sign In"]'));
}

// Ends a test run: closes its browsers, stops the server and removes the folders it made.
async function endRun({ contexts = [], child, folders = [] }) {
    for (const context of contexts) if (context) await context.close();
    if (child) await stopHalvik(child);
    for (const folder of folders) fs.rmSync(folder, { recursive: true, force: true });
}

// Starts the server of `folder` on `port` and a Chromium of its own (launched with
// `browserOptions`), runs `steps(page, base, context)` and ends the run (browser, server and
// folder) whatever happens.
async function withServerAndBrowser(folder, port, steps, browserOptions = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'halvik-chromium-'));
    let child;
    let context;
    try {
        child = await startHalvik(folder, port);
        context = await launchChromium(profile, browserOptions);
        const page = context.pages()[0] || await context.newPage();
        await steps(page, `http://127.0.0.1:${port}`, context);
    } finally {
        await endRun({ contexts: [context], child, folders: [profile, folder] });
    }
}

// Runs a test's main; any error fails the process.
function runTest(main) {
    main().catch((error) => {
        console.error(error);
        process.exit(1);
    });
}

module.exports = {
    DEVICE_FIELDS, aliceProgramFolder, endRun, runTest, withServerAndBrowser, datapacket, freePort, makeProgramFolder, startHalvik, stopHalvik, launchChromium, post, barItem, signIn,
};
