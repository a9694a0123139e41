#pragma once
// The style sheet and script every page carries: posting events through the hidden fields,
// the lock against double submits, tree toggles and drop-down menus. A timer's post goes in the
// background and its page replaces the one shown, so a page left open adds no history entries;
// a page the browser restores from its back-forward cache is loaded again, since the token it
// holds may have been used.

namespace platform::web {

inline constexpr const char* kPageStyle =
    ".hvMenu ul{list-style:none;margin:0;padding:0}"
    ".hvMenuBar>li{display:inline-block;position:relative;padding:2px 10px}"
    ".hvSubMenu{display:none;position:absolute;left:0;top:100%;background:white;"
    "border:1px solid gray;min-width:120px;z-index:2000}"
    ".hvSubMenu li{position:relative;padding:2px 6px}"
    ".hvSubMenu li:hover{background:silver}"
    ".hvSubMenu .hvSubMenu{left:100%;top:0}"
    ".hvMenu li:hover>ul{display:block}"
    "ul.hvTree{list-style:none;margin:0;padding-left:14px}"
    ".hvToggle{cursor:pointer;display:inline-block;width:12px}"
    // A control's bounds are its outer box, border and padding included, so it keeps to its place.
    "input,select,textarea{box-sizing:border-box}";

inline constexpr const char* kPageScript =
    "var hvBusy=false;"
    "function hvPost(n,a){if(hvBusy)return false;hvBusy=true;var f=document.getElementById('hvForm');"
    "f.elements['_event'].value=n;f.elements['_arg'].value=a;f.submit();return false;}"
    "function hvSubmit(){if(hvBusy)return false;hvBusy=true;return true;}"
    "function hvKeep(n,a){if(hvBusy)return false;hvBusy=true;var f=document.getElementById('hvForm');"
    "f.elements['_event'].value=n;f.elements['_arg'].value=a;"
    "fetch(f.action,{method:'POST',body:new FormData(f),credentials:'same-origin'}).then(function(r){"
    "if(r.redirected){location.replace(r.url);return;}"
    "return r.text().then(function(t){document.open();document.write(t);document.close();});"
    "}).catch(function(){hvBusy=false;});return false;}"
    "window.addEventListener('pageshow',function(e){if(e.persisted)location.reload();});"
    "function hvSel(l,on){var a=l.firstElementChild;if(a&&a.dataset.hvSel)"
    "a.className=on?a.dataset.hvSel:a.dataset.hvItem;}"
    "function hvToggle(t){var u=t.parentNode.getElementsByTagName('ul')[0];if(!u)return;"
    "var o=u.style.display=='none';u.style.display=o?'':'none';t.textContent=o?'-':'+';"
    "var d=t.closest('div'),s=d&&d.querySelector('input.hvTreeState');if(!s)return;var v=[];"
    "d.querySelectorAll('.hvToggle').forEach(function(e){if(e.textContent=='-')v.push(e.dataset.hv);});"
    "s.value=v.join(',');}";

} // namespace platform::web
