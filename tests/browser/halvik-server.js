// What the page tests of Halvik share: a temporary program folder with the built server, its
// data files written as datapackets, the server started on free loopback ports, headless
// Chromium kept to this server, and the clicks that post a page back.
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

function freePort() {
    return new Promise((resolve) => {
        const server = net.createServer();
        server.listen(0, '127.0.0.1', () => {
            const { port } = server.address();
            server.close(() => resolve(port));
        });
    });
}

async function waitForListening(port, child) {
    for (let i = 0; i < 200; i++) {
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

// A program folder with the built server, its templates and files, Server.xml and one user
// `user` (Users.xml fields; the access flags not given are off).
function makeProgramFolder(built, port, sslPort, user) {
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
    const row = { UserID: 1001, UserActive: 'TRUE', Port: 0 };
    for (const [name, type] of USER_FIELDS.slice(12)) row[name] = 'FALSE';
    Object.assign(row, user, { userpassword: passwordHash(user.password) });
    delete row.password;
    fs.writeFileSync(path.join(folder, 'Users.xml'), datapacket(USER_FIELDS, [row]));
    fs.mkdirSync(path.join(folder, 'Users', user.Username), { recursive: true });
    fs.mkdirSync(path.join(folder, '.runtime'), { mode: 0o700 });
    return folder;
}

// Starts the server in `folder` and a headless Chromium that reaches nothing but it; `run`
// gets the page and the server's address. Everything is stopped and removed afterwards.
async function withServer(folder, port, run) {
    const env = { ...process.env, XDG_RUNTIME_DIR: path.join(folder, '.runtime'),
                  XDG_CONFIG_HOME: path.join(folder, '.config'), HALVIK_IPLOOKUP_DEFAULT: '' };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    delete env.QT_QPA_PLATFORM;
    const child = spawn(path.join(folder, 'Halvik'), [], { cwd: folder, env, stdio: 'inherit' });
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'halvik-chromium-'));
    let context;
    try {
        await waitForListening(port, child);
        context = await chromium.launchPersistentContext(profile, {
            executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
            headless: true,
            args: ['--headless', '--no-sandbox', '--no-first-run', '--disable-background-networking',
                   '--disable-component-update', '--disable-sync'],
        });
        // Nothing but this server: the Home item's address is never fetched.
        await context.route(/^(?!http:\/\/127\.0\.0\.1[:/]).*/, (route) => route.abort());
        const page = context.pages()[0] || await context.newPage();
        await run(page, `http://127.0.0.1:${port}`);
    } finally {
        if (context) await context.close();
        child.kill('SIGTERM');
        await new Promise((resolve) => { if (child.exitCode !== null) resolve(); else child.on('exit', resolve); });
        fs.rmSync(profile, { recursive: true, force: true });
        fs.rmSync(folder, { recursive: true, force: true });
    }
}

// Clicks something that posts the page back and waits for the next page.
async function post(page, locator) {
    await Promise.all([page.waitForNavigation(), locator.click()]);
}

async function signIn(page, base, name, password) {
    await page.goto(`${base}/`);
    await page.fill('[name="RegionLogin.IWRegion1.eUsername"]', name);
    await page.fill('[name="RegionLogin.IWRegion1.ePassword"]', password);
    await post(page, page.locator('input[value="Sign In"]'));
}

// Opens a drop-down item: hover its menu, then click it.
async function menuItem(page, menu, item) {
    await page.locator('.hvMenuBar > li', { hasText: menu }).first().hover();
    await post(page, page.locator('.hvSubMenu a', { hasText: new RegExp(`^${item}$`) }).first());
}

async function barItem(page, caption) {
    await post(page, page.locator('.hvMenuBar > li > a', { hasText: new RegExp(`^${caption}$`) }));
}

function runMain(main) {
    main().catch((error) => {
        console.error(error);
        process.exit(1);
    });
}

module.exports = {
    USER_FIELDS, passwordHash, xmlAttr, datapacket, freePort, makeProgramFolder, withServer, post,
    signIn, menuItem, barItem, runMain,
};
