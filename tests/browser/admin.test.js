// The administration page in headless Chromium against the real server: the administrator
// sees a second user's session and disconnects it, looks an address up at a WHOIS server of
// this test on 127.0.0.1 (by the picture and by Enter in the address box), reads the log, and
// adds a row to the access list after a bad address was refused.
'use strict';

const assert = require('assert');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const {
    freePort, makeProgramFolder, startHalvik, launchChromium, post, barItem, signIn, endRun, runTest,
} = require('./halvik-server');

// Answers every query with a fixed record naming the query.
function startWhoisServer(queries) {
    return new Promise((resolve) => {
        const server = net.createServer((socket) => {
            let received = '';
            socket.on('data', (chunk) => {
                received += chunk.toString('latin1');
                if (received.includes('\r\n')) {
                    queries.push(received);
                    socket.end(`netname: LOOPBACK-TEST\r\nquery: ${received.trim()}\r\n`);
                }
            });
        });
        server.listen(0, '127.0.0.1', () => resolve(server));
    });
}

async function treeItem(page, caption) {
    await post(page, page.locator('.hvTree a', { hasText: new RegExp(`^${caption}$`) }));
}

// The texts of the connection grid's data rows, cell by cell.
async function connectionRows(page) {
    const rows = await page.locator('[id="RegionMain.RegionClient.RegionConnect.RegionConnect2.GridConnect"] tr')
        .allInnerTexts();
    return rows.slice(1).map((row) => row.split('\t').map((cell) => cell.trim()));
}

async function main() {
    const [built] = process.argv.slice(2);
    const port = await freePort();
    const folder = makeProgramFolder(built, port, await freePort(), [
        { name: 'root', password: 'adm1n', access: ['AdminAccess'] },
        { name: 'bob', password: 'b0b', access: ['AudioAccess'] },
    ]);
    const queries = [];
    const whois = await startWhoisServer(queries);
    fs.writeFileSync(path.join(folder, 'Whois.txt'), `127.0.0.1:${whois.address().port}\nwhois.example\n`);
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'halvik-chromium-'));
    const bobProfile = fs.mkdtempSync(path.join(os.tmpdir(), 'halvik-chromium-'));
    let child;
    let context;
    let bobContext;
    try {
        child = await startHalvik(folder, port);
        context = await launchChromium(profile);
        const base = `http://127.0.0.1:${port}`;
        const admin = context.pages()[0] || await context.newPage();
        const dialogs = [];
        admin.on('dialog', async (dialog) => {
            dialogs.push(`${dialog.type()}: ${dialog.message()}`);
            await dialog.accept();
        });
        await signIn(admin, base, 'root', 'adm1n');
        await barItem(admin, 'Admin');
        assert.deepStrictEqual((await connectionRows(admin)).map((row) => row.slice(0, 2)),
                               [['root', '127.0.0.1']]);

        // Bob signs in from a browser of his own.
        bobContext = await launchChromium(bobProfile);
        const bobPage = bobContext.pages()[0] || await bobContext.newPage();
        await signIn(bobPage, base, 'bob', 'b0b');
        await treeItem(admin, 'Connections');
        assert.deepStrictEqual((await connectionRows(admin)).map((row) => row[0]), ['root', 'bob']);

        // Bob's row's disconnect picture ends his session: his row goes, his next click says so.
        await post(admin, admin.locator('img[alt="Disconnect User"]').nth(1));
        assert.deepStrictEqual((await connectionRows(admin)).map((row) => row[0]), ['root']);
        await barItem(bobPage, 'Audio');
        assert.match(await bobPage.locator('body').innerText(), /session terminated/);

        // WHOIS at the test's server, chosen from the list.
        const region = 'RegionMain.RegionClient.RegionConnect.regionWhoIs.';
        await admin.fill(`[name="${region}eWhoISIP"]`, '192.0.2.44');
        await admin.selectOption(`[name="${region}cbWHOISServer"]`, { label: `127.0.0.1:${whois.address().port}` });
        await post(admin, admin.locator('img[alt="Lookup"]').first());
        const answer = await admin.inputValue(`[name="${region}mWhois"]`);
        assert.match(answer, /netname: LOOPBACK-TEST/);
        assert.match(answer, /query: 192\.0\.2\.44/);
        assert.deepStrictEqual(queries, ['192.0.2.44\r\n']);
        // Enter in the address box looks up as the picture does.
        await admin.fill(`[name="${region}eWhoISIP"]`, '198.51.100.7');
        await Promise.all([admin.waitForNavigation(), admin.press(`[name="${region}eWhoISIP"]`, 'Enter')]);
        assert.match(await admin.inputValue(`[name="${region}mWhois"]`), /query: 198\.51\.100\.7/);
        assert.deepStrictEqual(queries, ['192.0.2.44\r\n', '198.51.100.7\r\n']);

        // The log, newest first: the disconnect of bob's session comes before root's sign-in.
        await treeItem(admin, 'Log');
        const log = await admin.locator('[id="RegionMain.RegionClient.RegionLog.dbglog"]').innerText();
        assert.match(log, /Date - Time/);
        assert.match(log, /Connecting: 127\.0\.0\.1/);
        assert.ok(log.indexOf('Disconnected: 127.0.0.1') < log.lastIndexOf('Connecting: 127.0.0.1'), log);

        // The access list: a bad address is refused with a message, a good one is saved.
        await treeItem(admin, 'IP Security');
        const edit = '[name="RegionMain.RegionClient.RegionIP.RegionIPEdit.IWDBEdit1"]';
        const access = '[name="RegionMain.RegionClient.RegionIP.RegionIPEdit.IWDBComboBox1"]';
        const button = (title) => admin.locator(`[id="RegionMain.RegionClient.RegionIP.IWDBNavigator1"] [title="${title}"]`);
        await post(admin, button('Insert'));
        await admin.fill(edit, '10.20.30.400');
        await post(admin, button('Post'));
        assert.ok(dialogs.some((d) => /^alert: .*not an IP address/.test(d)), dialogs.join('\n'));
        assert.ok(!fs.existsSync(path.join(folder, 'IPMan.xml')));
        await admin.fill(edit, '10.20.30.0');
        await admin.selectOption(access, { label: 'Block' });
        await post(admin, button('Post'));
        assert.ok(dialogs.includes('confirm: Are you sure you want to update this record?'), dialogs.join('\n'));
        const grid = await admin.locator('[id="RegionMain.RegionClient.RegionIP.dbgIP"]').innerText();
        assert.match(grid, /10\.20\.30\.0\s+Block/);
        const saved = fs.readFileSync(path.join(folder, 'IPMan.xml'), 'utf8');
        assert.match(saved, /IP="10\.20\.30\.0" Access="Block"/);
        console.log('admin: all steps passed');
    } finally {
        await endRun({ contexts: [context, bobContext], child, folders: [profile, bobProfile, folder] });
        whois.close();
    }
}

runTest(main);
