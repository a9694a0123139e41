// The two built-in remote layouts as the layout editor lays them out for a new layout: the
// item tables the editor carries, their key pictures in Remotes/images/ and each item's
// picture pointed there, saved as tuner-card layouts so that every digit key tunes.
'use strict';

const fs = require('fs');
const path = require('path');

const SOURCE = path.join(__dirname, '..', '..');
const BUILT_IN = [
    { name: 'Tuner', table: 'RemoteTvTuner.rml', background: 'MediumBlack.gif' },
    { name: 'Plugin', table: 'RemotePlugin.rml', background: 'MediumBlue.gif' },
];

// Writes Remotes/ of `folder` with both layouts; returns their names in list order.
function addBuiltInLayouts(folder) {
    const remotes = path.join(folder, 'Remotes');
    const images = path.join(remotes, 'images');
    fs.mkdirSync(images, { recursive: true });
    fs.cpSync(path.join(SOURCE, 'remoteeditor', 'pictures'), images, { recursive: true });
    for (const layout of BUILT_IN) {
        const table = path.join(remotes, `${layout.name}.rml`);
        const items = fs.readFileSync(path.join(SOURCE, 'templates', layout.table), 'utf8')
            .replace(/ImageFile="[^"]*?([^"\\/]+)"/g, (whole, file) => `ImageFile="${path.join(images, file)}"`);
        fs.writeFileSync(table, items);
        fs.writeFileSync(path.join(remotes, `${layout.name}.rmc`),
                         `[MAIN]\r\nCodefile=${table}\r\nPlugin=\r\nImagefile=..\\Remotes\\images\\${layout.background}` +
                         '\r\nTVTunerType=TV Tuner Card\r\n');
    }
    return BUILT_IN.map((layout) => layout.name).sort();
}

module.exports = { addBuiltInLayouts };
