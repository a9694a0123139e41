// Halvik's web sessions in headless Chromium against the real server in a temporary program
// folder: sign in, land on the first permitted page, open every menu item the user may see,
// switch the colour theme and see the page change colour, open help, sign out and land on
// the sign-out page.
'use strict';

const { chromium } = require('playwright-core');
const { spawn } = require('child_process');
const assert = require('assert');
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

function makeProgramFolder(built, port, sslPort) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'halvik-sessions-'));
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
    const user = { UserID: 1001, Username: 'alice', userpassword: passwordHash('s3cret'),
                   UserActive: 'TRUE', Port: 0 };
    for (const [name, type] of USER_FIELDS.slice(12)) user[name] = 'FALSE';
    user.ImageAccess = 'TRUE';
    user.CameraAccess = 'TRUE';
    user.AdminAccess = 'TRUE';
    fs.writeFileSync(path.join(folder, 'Users.xml'), datapacket(USER_FIELDS, [user]));
    fs.mkdirSync(path.join(folder, 'Users', 'alice'), { recursive: true });
    fs.mkdirSync(path.join(folder, '.runtime'), { mode: 0o700 });
    return folder;
}

// Clicks something that posts the page back and waits for the next page.
async function post(page, locator) {
    await Promise.all([page.waitForNavigation(), locator.click()]);
}

// Opens a drop-down item: hover its menu, then click it.
async function menuItem(page, menu, item) {
    await page.locator('.hvMenuBar > li', { hasText: menu }).first().hover();
    await post(page, page.locator('.hvSubMenu a', { hasText: new RegExp(`^${item}$`) }).first());
}

async function barItem(page, caption) {
    await post(page, page.locator('.hvMenuBar > li > a', { hasText: new RegExp(`^${caption}$`) }));
}

async function main() {
    const [built] = process.argv.slice(2);
    const port = await freePort();
    const folder = makeProgramFolder(built, port, await freePort());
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
        const alerts = [];
        page.on('dialog', async (dialog) => { alerts.push(dialog.message()); await dialog.dismiss(); });
        const base = `http://127.0.0.1:${port}`;
        await page.goto(`${base}/`);

        await page.fill('[name="RegionLogin.IWRegion1.eUsername"]', 'alice');
        await page.fill('[name="RegionLogin.IWRegion1.ePassword"]', 's3cret');
        await post(page, page.locator('input[value="Sign In"]'));
        assert.ok(await page.locator('[id="RegionMain.RegionLeft.thumbGrid"]').count());

        const bar = await page.locator('.hvMenuBar > li').allInnerTexts();
        const captions = bar.map((text) => text.split('\n')[0].trim());
        assert.deepStrictEqual(captions, ['Images', 'Camera', 'Options', 'Admin', 'Help', 'Sign Out']);

        for (const caption of ['Camera', 'Admin']) {
            await barItem(page, caption);
            assert.match(await page.locator('body').innerText(),
                         new RegExp(`The ${caption} page is not available`));
        }
        await barItem(page, 'Images');
        assert.ok(await page.locator('[id="RegionMain.RegionLeft.thumbGrid"]').count());
        await menuItem(page, 'Options', 'Setup');
        assert.ok(await page.locator('input[value="Save"]').isVisible());
        await menuItem(page, 'Help', 'About');
        assert.match(await page.locator('iframe').getAttribute('src'), /files\/about\.htm$/);
        await menuItem(page, 'Help', 'Home');

        const colour = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
        const before = await colour();
        await page.locator('.hvMenuBar > li', { hasText: 'Options' }).first().hover();
        await page.locator('.hvSubMenu li', { hasText: 'Skins' }).first().hover();
        await post(page, page.locator('.hvSubMenu a', { hasText: /^Night$/ }));
        const after = await colour();
        assert.notStrictEqual(after, before);
        assert.strictEqual(after, 'rgb(32, 36, 48)');

        await menuItem(page, 'Help', 'Help');
        const frame = page.frameLocator('iframe');
        assert.match(await frame.locator('h1').innerText(), /Using Halvik/);

        await barItem(page, 'Sign Out');
        assert.match(page.url(), /\/files\/logout1\.htm$/);
        assert.match(await page.locator('h1').innerText(), /You have signed out/);

        assert.deepStrictEqual(alerts, []);
        console.log('sessions: all steps passed');
    } finally {
        if (context) await context.close();
        child.kill('SIGTERM');
        await new Promise((resolve) => { if (child.exitCode !== null) resolve(); else child.on('exit', resolve); });
        fs.rmSync(profile, { recursive: true, force: true });
        fs.rmSync(folder, { recursive: true, force: true });
    }
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
