// The device pages in headless Chromium against the real server with the test capture devices
// and a test drive: sign in, power a TV station on (ffprobe plays its stream) and off (the
// stream ends), press a two-digit key of a plug-in remote layout (the test plug-in writes down
// the two codes it is given), type a channel and press Enter (its digits' codes follow), tune
// the running station with a tuner-card layout (the test video source's tuner writes down its
// channels), power a camera on, and play a CD track.
'use strict';

const { execFile } = require('child_process');
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { DEVICE_FIELDS, datapacket, freePort, makeProgramFolder, startHalvik, launchChromium, post, barItem,
        signIn, endRun, runTest,
} = require('./halvik-server');

// The codec names ffprobe finds at the address, or null when it cannot open it.
function probe(url) {
    return new Promise((resolve) => {
        execFile('timeout', ['-k', '5', '30', 'ffprobe', '-v', 'error', '-show_entries', 'stream=codec_name',
                             '-of', 'csv=p=0', url], (error, stdout) => resolve(error ? null : stdout));
    });
}

const REMOTE_ITEM_FIELDS = [
    ['ID', 'i4'], ['Text', 'string', 50], ['type', 'string', 8], ['Code', 'string', 200], ['Top', 'i4'],
    ['Left', 'i4'], ['Height', 'i4'], ['Width', 'i4'], ['Channel', 'string', 10], ['Editor', 'string', 50],
];

// Remotes/<name>.rmc of the given type and plug-in with one item per [caption, code, channel],
// a button unless the item names its type and the channel box it enters ([..., type, editor]).
function addRemote(folder, name, type, plugin, keys) {
    fs.mkdirSync(path.join(folder, 'Remotes'), { recursive: true });
    const table = path.join(folder, 'Remotes', `${name}.rml`);
    fs.writeFileSync(path.join(folder, 'Remotes', `${name}.rmc`),
                     `[MAIN]\r\nCodefile=${table}\r\nPlugin=${plugin}\r\nImagefile=\r\nTVTunerType=${type}\r\n`);
    fs.writeFileSync(table, datapacket(REMOTE_ITEM_FIELDS, keys.map(([text, code, channel, kind, editor], i) => (
        { ID: i + 1, Text: text, type: kind || 'BUTTON', Code: code, Top: 10 + 30 * i, Left: 10, Height: 22,
          Width: 50, Channel: channel, Editor: editor || '' }))));
}

// Plug, whose plug-in is the test plug-in copied into Plugins/, listed before Tuner, a tuner-card layout.
function addRemotes(folder, plugin) {
    fs.mkdirSync(path.join(folder, 'Plugins'), { recursive: true });
    fs.copyFileSync(plugin, path.join(folder, 'Plugins', 'recorder.so'));
    addRemote(folder, 'Plug', 'Plugin', 'recorder.so', [['One', 'C1', '1'], ['Two', 'C2', '2'], ['Twelve', 'X', '12'],
                                                     ['Entry', '', '', 'CHAN'], ['', '', '', 'CHBTN', 'Entry']]);
    addRemote(folder, 'Tuner', 'TV Tuner Card', '', [['Seven', '', '7'], ['Next', '', '+']]);
}

// A test drive D: holding an audio CD of one track.
function makeDrives(folder) {
    const drive = path.join(folder, 'drives', 'D');
    fs.mkdirSync(drive, { recursive: true });
    return new Promise((resolve, reject) => {
        execFile('ffmpeg', ['-nostdin', '-v', 'error', '-f', 'lavfi', '-i', 'sine=frequency=440', '-t', '5',
                            '-f', 'wav', path.join(drive, 'Track01.cda')],
                 (error) => (error ? reject(error) : resolve(path.join(folder, 'drives'))));
    });
}

// The program folder with a user of the three device pages and a TV, a camera and a CD station.
function makeDeviceFolder(built, port, [tvPort, camPort, cdPort]) {
    const folder = makeProgramFolder(built, port, 0, [{ name: 'tess', password: 's3cret',
                                                       access: ['TVAccess', 'CameraAccess', 'DVDAccess'] }]);
    fs.writeFileSync(path.join(folder, 'Device.xml'), datapacket(DEVICE_FIELDS, [
        { StationID: 50002, StationName: 'Living Room', ServerType: 'TV Tuner', Port: tvPort, DeviceIndex: 0,
          MaxUsers: 5, Active: 'TRUE', Drive: '', AudioIn: 'Test Audio Source', VideoIn: 'Test Video Source',
          ProfileID: '256Video', TVInput: 'Composit', TVStation: 3, MuteLineIn: 'FALSE' },
        { StationID: 50003, StationName: 'Porch', ServerType: 'Camera', Port: camPort, DeviceIndex: 0,
          MaxUsers: 5, Active: 'TRUE', Drive: '', AudioIn: 'Test Audio Source', VideoIn: 'Test Video Source',
          ProfileID: '256Video', TVInput: '', TVStation: 0, MuteLineIn: 'FALSE' },
        { StationID: 50004, StationName: 'Disc', ServerType: 'CD', Port: cdPort, DeviceIndex: 0, MaxUsers: 5,
          Active: 'TRUE', Drive: 'D:', AudioIn: '', VideoIn: '', ProfileID: '128StereoAudio', TVInput: '',
          TVStation: 0, MuteLineIn: 'FALSE' }]));
    return folder;
}

async function main() {
    const [built, plugin] = process.argv.slice(2);
    const port = await freePort();
    const streams = [await freePort(), await freePort(), await freePort()];
    const [tvPort, camPort, cdPort] = streams;
    const folder = makeDeviceFolder(built, port, streams);
    addRemotes(folder, plugin);
    const pluginLog = path.join(folder, 'plugin.log');
    const tunerLog = path.join(folder, 'tuner.log');
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'halvik-chromium-'));
    let child;
    let context;
    try {
        child = await startHalvik(folder, port, { HALVIK_TEST_DEVICES: '1', HALVIK_TEST_PLUGIN_LOG: pluginLog,
                                                  HALVIK_TEST_TUNER_LOG: tunerLog,
                                                  HALVIK_TEST_DRIVES: await makeDrives(folder) });
        context = await launchChromium(profile);
        const page = context.pages()[0] || await context.newPage();
        await signIn(page, `http://127.0.0.1:${port}`, 'tess', 's3cret');

        // The sign-in lands on the DVD/CD page; the menu opens the TV page.
        assert.match(await page.locator('body').innerText(), /Audio CD \(D\)/);
        await barItem(page, 'TV Tuner');
        const body = await page.locator('body').innerText();
        assert.match(body, /Living Room/);
        assert.match(body, new RegExp(`:${tvPort}`));
        const power = page.locator('img[id$="TVPower50002"]');
        assert.match(await power.getAttribute('src'), /\/activate\.gif$/);
        assert.strictEqual(await page.locator('select[name*="TVinputcombo50002"] option:checked').innerText(),
                           'Composit');

        await post(page, power);
        assert.match(await power.getAttribute('src'), /\/deactivate\.gif$/);
        const codecs = await probe(`mmsh://127.0.0.1:${tvPort}/`);
        assert.ok(codecs && codecs.includes('wmv2'), `the TV stream did not play: ${codecs}`);

        await post(page, power);
        assert.match(await power.getAttribute('src'), /\/activate\.gif$/);
        let ended = false;
        for (let i = 0; i < 40 && !ended; i++) {
            ended = (await probe(`mmsh://127.0.0.1:${tvPort}/`)) === null;
            if (!ended) await new Promise((r) => setTimeout(r, 500));
        }
        assert.ok(ended, 'the TV stream went on after power off');

        // The only layout is loaded with the page; its "12" key sends the codes of 1 and 2.
        await post(page, page.locator('input[value="Twelve"]'));
        assert.strictEqual(fs.readFileSync(pluginLog, 'utf8'), 'initPlugin\nTransmitPronto C1\nTransmitPronto C2\n');
        // Enter in the channel box sends the typed channel, as its own button does, and no other key.
        const entry = page.locator('input[type="text"][name$="Remote4"]');
        await entry.fill('21');
        await Promise.all([page.waitForNavigation(), entry.press('Enter')]);
        assert.strictEqual(fs.readFileSync(pluginLog, 'utf8'), 'initPlugin\nTransmitPronto C1\nTransmitPronto C2\n' +
                           'initPlugin\nTransmitPronto C2\nTransmitPronto C1\n');

        // Each start tunes the stored channel 3; once the station runs again, the tuner-card keys
        // 7 and "+" tune it to 7 and then 8.
        await post(page, power);
        const tuned = () => (fs.existsSync(tunerLog) ? fs.readFileSync(tunerLog, 'utf8') : '');
        for (let i = 0; i < 40 && tuned() !== '3\n3\n'; i++) await new Promise((r) => setTimeout(r, 250));
        assert.strictEqual(tuned(), '3\n3\n');
        await Promise.all([page.waitForNavigation(),
                           page.selectOption('select[name$="iwCBRemote"]', { label: 'Tuner' })]);
        await post(page, page.locator('input[value="Seven"]'));
        await post(page, page.locator('input[value="Next"]'));
        assert.strictEqual(tuned(), '3\n3\n7\n8\n');

        await barItem(page, 'Camera');
        await post(page, page.locator('img[id$="CamPower50003"]'));
        const camera = await probe(`mmsh://127.0.0.1:${camPort}/`);
        assert.ok(camera && camera.includes('wmv2'), `the camera stream did not play: ${camera}`);

        await barItem(page, 'DVD/CD/SC');
        await post(page, page.locator('a', { hasText: 'Audio CD (D)' }));
        await post(page, page.locator('a', { hasText: /^Track01$/ }));
        assert.strictEqual(await probe(`mmsh://127.0.0.1:${cdPort}/`), 'wmav2\n');
        console.log('device pages: all steps passed');
    } finally {
        await endRun({ contexts: [context], child, folders: [profile, folder] });
    }
}

runTest(main);
