// The demo web application in headless Chromium: sign in, type, click a button, a grid link
// and a tree item, and see each result come back from the server.
'use strict';

const { chromium } = require('playwright-core');
const { spawn } = require('child_process');
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');

function startServer(binary) {
    return new Promise((resolve, reject) => {
        const child = spawn(binary, [], { stdio: ['pipe', 'pipe', 'inherit'] });
        let output = '';
        child.stdout.on('data', (chunk) => {
            output += chunk;
            const match = /port (\d+)/.exec(output);
            if (match) resolve({ child, port: Number(match[1]) });
        });
        child.on('exit', (code) => reject(new Error(`demo server exited with ${code}`)));
    });
}

// Clicks something that posts the page back and waits for the new page.
async function post(page, locator) {
    await Promise.all([page.waitForNavigation(), locator.click()]);
}

async function resultText(page) {
    return page.locator('[id="lblResult"]').innerText();
}

async function main() {
    const [binary] = process.argv.slice(2);
    const { child, port } = await startServer(binary);
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'halvik-chromium-'));
    const context = await chromium.launchPersistentContext(profile, {
        executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
        headless: true,
        args: ['--headless', '--no-sandbox', '--no-first-run', '--disable-background-networking',
               '--disable-component-update', '--disable-sync'],
    });
    try {
        const page = context.pages()[0] || await context.newPage();
        const alerts = [];
        page.on('dialog', async (dialog) => { alerts.push(dialog.message()); await dialog.dismiss(); });
        await page.goto(`http://127.0.0.1:${port}/`);

        await page.fill('[name="RegionLogin.eUsername"]', 'alice <admin>');
        await page.fill('[name="RegionLogin.ePassword"]', 'secret');
        await post(page, page.locator('input[value="Sign In"]'));
        assert.strictEqual(await page.locator('[id="lblWelcome"]').innerText(), 'Welcome, alice <admin>');

        await page.fill('[name="RegionInputs.eText"]', 'typed in the browser');
        await post(page, page.locator('input[value="Apply"]'));
        assert.match(await resultText(page), /^text=typed in the browser;/);

        await post(page, page.locator('[id="RegionData.dbgPeople"] a', { hasText: 'Cid' }));
        assert.strictEqual(await resultText(page), 'row Cid');

        await post(page, page.locator('[id="gridPeople"] a', { hasText: 'Rome' }));
        assert.strictEqual(await resultText(page), 'cell 2,1 Rome');

        await post(page, page.locator('[id="tvTree"] a', { hasText: 'Jazz' }));
        assert.strictEqual(await resultText(page), 'tree Jazz tag 2');

        await post(page, page.locator('[id="RegionInputs.ckFlag_box"]'));
        assert.strictEqual(await resultText(page), 'flag clicked on');
        assert.ok(await page.locator('[id="RegionInputs.ckFlag_box"]').isChecked());

        await Promise.all([page.waitForNavigation(),
                           page.selectOption('[name="RegionInputs.cbChoice"]', { label: 'Beta' })]);
        assert.strictEqual(await resultText(page), 'choice Beta');

        assert.deepStrictEqual(alerts, []);
        console.log('web demo: all steps passed');
    } finally {
        await context.close();
        child.stdin.end();
        fs.rmSync(profile, { recursive: true, force: true });
    }
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
