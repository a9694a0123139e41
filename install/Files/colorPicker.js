// A small colour picker: hvPickColor(input) shows a palette beside an input and writes the
// chosen colour into it as an HTML colour (#RRGGBB).
function hvPickColor(input) {
    var old = document.getElementById('hvColorPicker');
    if (old) old.parentNode.removeChild(old);
    var box = document.createElement('div');
    box.id = 'hvColorPicker';
    box.style.cssText = 'position:absolute;background:#fff;border:1px solid #888;padding:2px;z-index:3000';
    var steps = ['00', '55', 'AA', 'FF'];
    for (var r = 0; r < 4; r++) for (var g = 0; g < 4; g++) for (var b = 0; b < 4; b++) {
        var colour = '#' + steps[r] + steps[g] + steps[b];
        var cell = document.createElement('span');
        cell.style.cssText = 'display:inline-block;width:12px;height:12px;margin:1px;cursor:pointer;background:' + colour;
        cell.title = colour;
        cell.onclick = (function (c) { return function () { input.value = c; box.parentNode.removeChild(box); }; })(colour);
        box.appendChild(cell);
        if ((r * 16 + g * 4 + b) % 16 == 15) box.appendChild(document.createElement('br'));
    }
    var rect = input.getBoundingClientRect();
    // Old browsers know neither scrollX nor pageXOffset.
    var root = document.documentElement || document.body;
    var scrollLeft = window.pageXOffset !== undefined ? window.pageXOffset : root.scrollLeft;
    var scrollTop = window.pageYOffset !== undefined ? window.pageYOffset : root.scrollTop;
    box.style.left = (rect.left + scrollLeft) + 'px';
    box.style.top = (rect.bottom + scrollTop) + 'px';
    document.body.appendChild(box);
}
