// The TV page's remote control with each built-in layout, in headless Chromium against the
// real server and the test capture devices: every key picture stands at its own size where the
// layout puts it, no two overlap, and a click on a digit's picture tunes the running station
// to that digit (the test tuner writes down its channels).
'use strict';

const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { DEVICE_FIELDS, datapacket, freePort, makeProgramFolder, startHalvik, launchChromium, post, barItem,
        signIn, endRun, runTest,
} = require('./halvik-server');
const { addBuiltInLayouts } = require('./remote-layouts');

const REMOTE = 'RegionMain.RegionLeft.Remote';

async function until(what, condition, seconds = 30) {
    const deadline = Date.now() + seconds * 1000;
    while (!(await condition())) {
        if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
        await new Promise((r) => setTimeout(r, 100));
    }
}

// The key pictures of the shown layout: the item's ID, its channel and the picture's box.
async function keyPictures(page) {
    return page.$$eval(`[id^="${REMOTE}"] > img`, (pictures) => pictures.map((img) => {
        const box = img.getBoundingClientRect();
        return { id: img.parentElement.id, x: box.x, y: box.y, width: box.width, height: box.height,
                 natural: [img.naturalWidth, img.naturalHeight] };
    }));
}

function overlap(a, b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Item ID -> channel of the item table `file`.
function channels(file) {
    const rows = {};
    for (const row of fs.readFileSync(file, 'utf8').match(/<ROW [^>]*>/g)) {
        const id = /\bID="(\d+)"/.exec(row)[1];
        const channel = /\bChannel="([^"]*)"/.exec(row);
        rows[id] = channel ? channel[1] : '';
    }
    return rows;
}

async function checkLayout(page, folder, name, tuned) {
    const pictures = await keyPictures(page);
    const table = channels(path.join(folder, 'Remotes', `${name}.rml`));
    assert.ok(pictures.length >= 12, `${name}: only ${pictures.length} key pictures`);
    for (const picture of pictures) {
        assert.ok(picture.natural[0] > 0, `${name}: ${picture.id} shows no picture`);
        assert.deepStrictEqual([picture.width, picture.height], picture.natural, `${name}: ${picture.id} is stretched`);
    }
    for (let i = 0; i < pictures.length; i++) {
        for (let j = i + 1; j < pictures.length; j++) {
            assert.ok(!overlap(pictures[i], pictures[j]),
                      `${name}: ${pictures[i].id} and ${pictures[j].id} overlap`);
        }
    }
    // A click in the middle of each digit's picture tunes that digit; 0 is no channel to tune.
    for (const digit of ['1', '2', '3', '4', '5', '6', '7', '8', '9', '0']) {
        const key = pictures.find((picture) => table[picture.id.slice(REMOTE.length)] === digit);
        assert.ok(key, `${name}: no key for ${digit}`);
        const before = tuned();
        await Promise.all([page.waitForNavigation(),
                           page.mouse.click(key.x + key.width / 2, key.y + key.height / 2)]);
        if (digit === '0') {
            assert.strictEqual(tuned(), before, `${name}: 0 tuned a channel`);
        } else {
            await until(`${name}: channel ${digit}`, () => tuned() === `${before}${digit}\n`);
        }
    }
}

async function main() {
    const [built] = process.argv.slice(2);
    const port = await freePort();
    const tvPort = await freePort();
    const folder = makeProgramFolder(built, port, 0, [{ name: 'tess', password: 's3cret', access: ['TVAccess'] }]);
    fs.writeFileSync(path.join(folder, 'Device.xml'), datapacket(DEVICE_FIELDS, [
        { StationID: 50002, StationName: 'Living Room', ServerType: 'TV Tuner', Port: tvPort, DeviceIndex: 0,
          MaxUsers: 5, Active: 'TRUE', Drive: '', AudioIn: 'Test Audio Source', VideoIn: 'Test Video Source',
          ProfileID: '256Video', TVInput: 'TV Tuner', TVStation: 3, MuteLineIn: 'FALSE' }]));
    const layouts = addBuiltInLayouts(folder);
    const tunerLog = path.join(folder, 'tuner.log');
    const tuned = () => (fs.existsSync(tunerLog) ? fs.readFileSync(tunerLog, 'utf8') : '');
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'halvik-chromium-'));
    let child;
    let context;
    try {
        child = await startHalvik(folder, port, { HALVIK_TEST_DEVICES: '1', HALVIK_TEST_TUNER_LOG: tunerLog });
        context = await launchChromium(profile);
        const page = context.pages()[0] || await context.newPage();
        await signIn(page, `http://127.0.0.1:${port}`, 'tess', 's3cret');
        assert.match(await page.locator('body').innerText(), /Living Room/);
        // The station runs and has tuned its stored channel before the keys are pressed.
        await post(page, page.locator('img[id$="TVPower50002"]'));
        await until('the station to tune channel 3', () => tuned() === '3\n');
        for (const name of layouts) {
            await Promise.all([page.waitForNavigation(),
                               page.selectOption('select[name$="iwCBRemote"]', { label: name })]);
            await checkLayout(page, folder, name, tuned);
        }
        console.log('TV remote: both built-in layouts passed');
    } finally {
        await endRun({ contexts: [context], child, folders: [profile, folder] });
    }
}

runTest(main);
