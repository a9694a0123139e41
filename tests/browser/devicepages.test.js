// The TV page in headless Chromium against the real server with the test capture devices:
// sign in, see the TV station's row, power it on (ffprobe plays its stream), power it off
// (the stream ends).
'use strict';

const { execFile } = require('child_process');
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { passwordHash, datapacket, freePort, waitForListening, USER_FIELDS, post, launchChromium,
        newProgramFolder, startHalvik, cleanUp } = require('./halvik-server');

const DEVICE_FIELDS = [
    ['StationID', 'i4'], ['StationName', 'string', 75], ['ServerType', 'string', 10], ['Port', 'i4'],
    ['DeviceIndex', 'i4'], ['MaxUsers', 'i4'], ['Active', 'boolean'], ['Playlist', 'string', 1300],
    ['Drive', 'string', 2], ['AudioIn', 'string', 300], ['VideoIn', 'string', 300], ['ProfileID', 'string', 50],
    ['CustomProfile', 'string', 1300], ['TVInput', 'string', 20], ['TVStation', 'i4'], ['MuteLineIn', 'boolean'],
];

// The codec names ffprobe finds at the address, or null when it cannot open it.
function probe(url) {
    return new Promise((resolve) => {
        execFile('timeout', ['-k', '5', '30', 'ffprobe', '-v', 'error', '-show_entries', 'stream=codec_name',
                             '-of', 'csv=p=0', url], (error, stdout) => resolve(error ? null : stdout));
    });
}

function makeProgramFolder(built, port, tvPort) {
    const folder = newProgramFolder(built, 'halvik-devices-', port, 0);
    const user = { UserID: 1001, Username: 'tess', userpassword: passwordHash('s3cret'), UserActive: 'TRUE',
                   Port: 0, AudioProfile: '128StereoAudio', VideoProfile: '256Video' };
    for (const [name] of USER_FIELDS.slice(12)) user[name] = 'FALSE';
    user.TVAccess = 'TRUE';
    fs.writeFileSync(path.join(folder, 'Users.xml'), datapacket(USER_FIELDS, [user]));
    fs.mkdirSync(path.join(folder, 'Users', 'tess'), { recursive: true });
    fs.writeFileSync(path.join(folder, 'Device.xml'), datapacket(DEVICE_FIELDS, [
        { StationID: 50002, StationName: 'Living Room', ServerType: 'TV Tuner', Port: tvPort, DeviceIndex: 0,
          MaxUsers: 5, Active: 'TRUE', Drive: '', AudioIn: 'Test Audio Source', VideoIn: 'Test Video Source',
          ProfileID: '256Video', TVInput: 'Composit', TVStation: 3, MuteLineIn: 'FALSE' }]));
    return folder;
}

async function main() {
    const [built] = process.argv.slice(2);
    const port = await freePort();
    const tvPort = await freePort();
    const folder = makeProgramFolder(built, port, tvPort);
    const child = startHalvik(folder, { HALVIK_TEST_DEVICES: '1' });
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'halvik-chromium-'));
    let context;
    try {
        await waitForListening(port, child);
        context = await launchChromium(profile);
        const page = context.pages()[0] || await context.newPage();
        await page.goto(`http://127.0.0.1:${port}/`);
        await page.fill('[name="RegionLogin.IWRegion1.eUsername"]', 'tess');
        await page.fill('[name="RegionLogin.IWRegion1.ePassword"]', 's3cret');
        await post(page, page.locator('input[value="Sign In"]'));

        // The TV page is the only one the user may see, so the sign-in lands on it.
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
        console.log('device pages: all steps passed');
    } finally {
        await cleanUp(context, child, profile, folder);
    }
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
