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

// Written for the oldest browsers served too: no fetch, FormData, closest, dataset,
// addEventListener or forEach; XMLHttpRequest (or its ActiveX form), plain loops and attributes.
// A background post that fails in any way leaves the page free for the next click.
inline constexpr const char* kPageScript =
    "var hvBusy=false;"
    "function hvPost(n,a){if(hvBusy)return false;hvBusy=true;var f=document.getElementById('hvForm');"
    "f.elements['_event'].value=n;f.elements['_arg'].value=a;f.submit();return false;}"
    "function hvSubmit(){if(hvBusy)return false;hvBusy=true;return true;}"
    "function hvRequest(){if(window.XMLHttpRequest)return new XMLHttpRequest();"
    "return new ActiveXObject('Microsoft.XMLHTTP');}"
    // The form's values as a url-encoded body, as the browser itself would post them.
    "function hvBody(f){var b=[],e=f.elements,i,j,x,t;for(i=0;i<e.length;i++){x=e[i];t=(x.type||'').toLowerCase();"
    "if(!x.name||x.disabled||t=='file'||t=='button'||t=='submit'||t=='image'||t=='reset')continue;"
    "if((t=='checkbox'||t=='radio')&&!x.checked)continue;"
    "if(x.tagName.toLowerCase()=='select'){for(j=0;j<x.options.length;j++)if(x.options[j].selected)"
    "b.push(encodeURIComponent(x.name)+'='+encodeURIComponent(x.options[j].value));continue;}"
    "b.push(encodeURIComponent(x.name)+'='+encodeURIComponent(x.value));}return b.join('&');}"
    "function hvKeep(n,a){if(hvBusy)return false;hvBusy=true;try{var f=document.getElementById('hvForm');"
    "f.elements['_event'].value=n;f.elements['_arg'].value=a;var r=hvRequest();"
    "r.onreadystatechange=function(){if(r.readyState!=4)return;try{"
    "if(r.status!=200){hvBusy=false;return;}"
    "var u=r.responseURL;if(u&&u!=f.action){location.replace(u);return;}"
    "document.open();document.write(r.responseText);document.close();}catch(x){hvBusy=false;}};"
    "r.open('POST',f.action,true);r.setRequestHeader('Content-Type','application/x-www-form-urlencoded');"
    "r.send(hvBody(f));}catch(x){hvBusy=false;}return false;}"
    "if(window.addEventListener)window.addEventListener('pageshow',function(e){if(e.persisted)location.reload();},false);"
    "function hvFirstElement(l){for(var c=l.firstChild;c;c=c.nextSibling)if(c.nodeType==1)return c;return null;}"
    "function hvSel(l,on){var a=hvFirstElement(l),s=a&&a.getAttribute('data-hv-sel');"
    "if(s)a.className=on?s:a.getAttribute('data-hv-item');"
    "var u=l.getElementsByTagName('ul')[0];if(u)u.style.display=on?'block':'';}"
    "function hvToggle(t){var u=t.parentNode.getElementsByTagName('ul')[0];if(!u)return;"
    "var o=u.style.display=='none';u.style.display=o?'':'none';t.innerHTML=o?'-':'+';"
    "var d=t.parentNode;while(d&&(!d.tagName||d.tagName.toLowerCase()!='div'))d=d.parentNode;if(!d)return;"
    "var s=null,e=d.getElementsByTagName('input'),i,v=[];"
    "for(i=0;i<e.length;i++)if((' '+e[i].className+' ').indexOf(' hvTreeState ')>=0){s=e[i];break;}"
    "if(!s)return;e=d.getElementsByTagName('span');"
    "for(i=0;i<e.length;i++)if((' '+e[i].className+' ').indexOf(' hvToggle ')>=0&&e[i].innerHTML=='-')"
    "v.push(e[i].getAttribute('data-hv'));s.value=v.join(',');}";

} // namespace platform::web
