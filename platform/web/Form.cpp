#include "web/Form.h"

#include "web/HtmlEscape.h"
#include "web/PageScript.h"
#include "web/PageTemplate.h"
#include "web/RandomToken.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <utility>

namespace platform::web {

namespace {

// Position of `needle` (lower-case ASCII) in `text` ignoring ASCII case, from `from`.
std::size_t FindNoCase(const std::string& text, const std::string& needle, std::size_t from = 0) {
    auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())),
                          text.end(), needle.begin(), needle.end(), [](char a, char b) {
                              return std::tolower(static_cast<unsigned char>(a)) == b;
                          });
    return it == text.end() ? std::string::npos : static_cast<std::size_t>(it - text.begin());
}

// Renders of one page whose tokens stay good: enough for a second tab left alone while the
// other clicks on, few enough that a page long gone is stale.
constexpr std::size_t kRecentRenders = 16;

using PathSet = std::shared_ptr<const std::set<std::string>>;

// `paths`, as the set `previous` holds when they are the same.
PathSet ShareIfSame(const std::set<std::string>& paths, const PathSet& previous) {
    if (previous && *previous == paths)
        return previous;
    return std::make_shared<const std::set<std::string>>(paths);
}

const RenderedMeaning* MeaningIn(const RenderedMeanings* meanings, const std::string& path) {
    if (meanings == nullptr)
        return nullptr;
    const auto found = meanings->find(path);
    return found == meanings->end() ? nullptr : found->second.get();
}

// The page state's place among a render's meanings: no component's path has a line break.
const std::string kPageStatePath = "\npage";

std::string AlertScript(const std::string& alert) {
    if (alert.empty())
        return {};
    return "<script>alert('" + EscapeJsString(alert) + "');</script>";
}

// Characters (code points) of well-formed UTF-8 text: its bytes that start one.
std::size_t CharacterCount(std::string_view text) noexcept {
    std::size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

} // namespace

Form::Form(std::string name) : Container(std::move(name)) {}

Form::~Form() = default;

const std::string* Form::Field(const PostedFields& fields, const std::string& name) {
    auto it = fields.find(name);
    return it == fields.end() ? nullptr : &it->second;
}

void Form::BeginRender() {
    OnRender();
    token_ = NewRandomToken();
    shownLine_ = std::exchange(droppedLine_, std::string());
}

void Form::FinishRender(RenderContext& context) {
    const IssuedRender* previous = renders_.empty() ? nullptr : &renders_.back();
    RenderedMeanings meanings = context.TakeMeanings();
    if (auto state = KeepPageState())
        meanings[kPageStatePath] = std::move(state);
    IssuedRender render{token_,
                        ShareIfSame(context.ActivePaths(), previous ? previous->activePaths : nullptr),
                        ShareIfSame(context.InputPaths(), previous ? previous->inputPaths : nullptr),
                        meanings.empty() ? nullptr
                                         : std::make_shared<const RenderedMeanings>(std::move(meanings))};
    renders_.push_back(std::move(render));
    if (renders_.size() > kRecentRenders)
        renders_.pop_front();
}

std::deque<Form::IssuedRender>::const_iterator Form::FindRender(const std::string& token) const {
    if (token.empty())
        return renders_.end();
    // From the newest: a post nearly always comes from the page's latest render.
    const auto found = std::find_if(renders_.rbegin(), renders_.rend(),
                                    [&](const IssuedRender& render) { return TokensEqual(token, render.token); });
    return found == renders_.rend() ? renders_.end() : std::prev(found.base());
}

bool Form::HoldsToken(const std::string& token) const {
    return FindRender(token) != renders_.end();
}

bool Form::PostFiresEvent(const PostedFields& fields) const {
    const std::string* token = Field(fields, kTokenField);
    const std::string* event = Field(fields, kEventField);
    if (token == nullptr || event == nullptr)
        return false;
    const auto render = FindRender(*token);
    return render != renders_.end() && render->activePaths->count(*event) != 0;
}

std::shared_ptr<const RenderedMeanings> Form::NewestMeanings() const {
    return renders_.empty() ? nullptr : renders_.back().meanings;
}

void Form::ReturnToRender(const RenderedMeanings& meanings) {
    if (const RenderedMeaning* state = MeaningIn(&meanings, kPageStatePath))
        ReturnToPageState(*state);
    for (const auto& [path, meaning] : meanings) {
        if (Component* component = FindByPath(path); component != nullptr && meaning)
            component->ReturnToShown(*meaning);
    }
}

bool Form::PostStaysOnWorkers(const PostedFields& fields) const {
    const std::string* token = Field(fields, kTokenField);
    const std::string* event = Field(fields, kEventField);
    if (token == nullptr || event == nullptr)
        return false;
    const auto render = FindRender(*token);
    const Component* component = FindByPath(*event);
    if (render == renders_.end() || component == nullptr)
        return false;
    const std::string* argument = Field(fields, kArgumentField);
    return component->StaysOnWorkersFrom(argument == nullptr ? std::string() : *argument,
                                         MeaningIn(render->meanings.get(), *event));
}

void Form::AppendHeadExtras(std::string& page) const {
    page += "<meta charset=\"utf-8\"><style>";
    page += kPageStyle;
    const auto appendRule = [&page](const char* selector, const std::string& colour) {
        if (colour.empty())
            return;
        page += selector;
        page += SafeCssValue(colour);
        page += '}';
    };
    appendRule("a:link{color:", linkColor_);
    appendRule("a:visited{color:", visitedLinkColor_);
    appendRule("body{background-color:", backgroundColor_);
    page += "</style><script>";
    page += kPageScript;
    page += "</script>";
    for (const auto& url : scriptUrls_) {
        page += "<script src=\"";
        AppendEscapedHtml(page, url);
        page += "\"></script>";
    }
}

void Form::AppendFormOpening(std::string& page) const {
    // Multipart, because the HTTP library caps url-encoded bodies at 8 KB and a memo can
    // hold more.
    page += "<form id=\"hvForm\" method=\"post\" action=\"/\" enctype=\"multipart/form-data\""
            " onsubmit=\"return hvSubmit()\">"
            "<input type=\"hidden\" name=\"";
    page += kTokenField;
    page += "\" value=\"";
    page += token_;
    page += "\"><input type=\"hidden\" name=\"";
    page += kEventField;
    page += "\" value=\"\"><input type=\"hidden\" name=\"";
    page += kArgumentField;
    page += "\" value=\"\">";
    if (!shownLine_.empty()) {
        page += "<div class=\"hvDropped\" style=\"position:fixed;top:0;left:0;right:0;z-index:3000;"
                "background:#ffffe0;color:black;border-bottom:1px solid gray;padding:2px 6px\">";
        AppendEscapedHtml(page, shownLine_);
        page += "</div>";
    }
}

void Form::RenderElement(RenderContext& context, Placement) {
    context.Out() += "<div style=\"position:relative\">";
    RenderChildren(context);
    context.Out() += "</div>";
}

std::string Form::RenderBody(RenderContext& context, const std::string& templateText) {
    // Placed components first, so their containers know to leave them out.
    std::map<std::string, Component*> placed;
    for (const auto& name : PlaceholderNames(templateText)) {
        Component* component = FindByPath(name);
        if (component == nullptr)
            component = FindDescendant(name);
        if (component != nullptr) {
            placed[name] = component;
            context.PlaceByTemplate(component);
        }
    }
    // The template and its components are written into the context's own (reserved) page.
    std::set<Component*> done;
    AppendFilledPlaceholders(templateText, context.Out(), [&](const std::string& name) {
        auto it = placed.find(name);
        if (it == placed.end() || !done.insert(it->second).second)
            return;
        // Hidden containers hide what they hold, even when the template places it.
        if (it->second->EffectivelyVisible())
            it->second->Render(context, Placement::Inline);
    });
    return context.TakeHtml();
}

std::string Form::WrapDocument(const std::string& body, std::size_t bodyTag, const std::string& alert) const {
    // Our head extras before the document's </head> (or before <body> when it has none),
    // the form's opening just inside <body>, and the form's end with the alert before
    // </body> (or at the very end when that is missing or misplaced).
    const auto bodyOpenEnd = body.find('>', bodyTag);
    const auto bodyCloseFound = FindNoCase(body, "</body");
    const bool closeInside = bodyCloseFound != std::string::npos && bodyOpenEnd != std::string::npos &&
                             bodyCloseFound > bodyOpenEnd;
    const auto bodyClose = closeInside ? bodyCloseFound : body.size();
    const auto headCloseFound = FindNoCase(body, "</head");
    const auto headClose =
        headCloseFound != std::string::npos && headCloseFound < bodyTag ? headCloseFound : bodyTag;
    std::string extras, opening;
    AppendHeadExtras(extras);
    if (bodyOpenEnd != std::string::npos)
        AppendFormOpening(opening);
    const std::string closing = "</form>" + AlertScript(alert);
    const auto formAt = bodyOpenEnd != std::string::npos ? bodyOpenEnd + 1 : bodyClose;

    std::string page;
    page.reserve(body.size() + extras.size() + opening.size() + closing.size());
    page.append(body, 0, headClose);
    page += extras;
    page.append(body, headClose, formAt - headClose);
    page += opening;
    page.append(body, formAt, bodyClose - formAt);
    page += closing;
    page.append(body, bodyClose, std::string::npos);
    return page;
}

void Form::AppendDocumentOpening(std::string& page) const {
    page += "<!DOCTYPE html><html><head><title>";
    AppendEscapedHtml(page, title_);
    page += "</title>";
    AppendHeadExtras(page);
    page += "</head><body>";
    AppendFormOpening(page);
}

void Form::AppendDocumentClosing(std::string& page, const std::string& alert) {
    page += "</form>";
    page += AlertScript(alert);
    page += "</body></html>";
}

std::string Form::RenderOwnDocument(const std::string& alert) {
    // Room for the document round the body too, so that the page is never copied to grow.
    RenderContext context(lastBodyBytes_ + lastBodyBytes_ / 8 + 8192);
    AppendDocumentOpening(context.Out());
    const std::size_t bodyStart = context.Out().size();
    Render(context, Placement::Inline);
    lastBodyBytes_ = context.Out().size() - bodyStart;
    FinishRender(context);
    AppendDocumentClosing(context.Out(), alert);
    return context.TakeHtml();
}

RenderedPage Form::RenderPage(const std::filesystem::path& templatesFolder,
                              const std::string& alert) {
    BeginRender();
    std::optional<std::string> templateText;
    if (!templateFile_.empty())
        templateText = LoadPageTemplate(templatesFolder, templateFile_);
    if (!templateText)
        return {"text/html; charset=utf-8", RenderOwnDocument(alert)};
    RenderContext context(lastBodyBytes_ + lastBodyBytes_ / 8 + 1024);
    const std::string body = RenderBody(context, *templateText);
    FinishRender(context);
    lastBodyBytes_ = body.size();

    std::string page;
    const auto bodyTag = FindNoCase(body, "<body");
    if (bodyTag == std::string::npos) {
        page.reserve(body.size() + 4096);
        AppendDocumentOpening(page);
        page += body;
        AppendDocumentClosing(page, alert);
    } else {
        // A whole document: our head, form and script go inside its own tags.
        page = WrapDocument(body, bodyTag, alert);
    }
    return {"text/html; charset=utf-8", std::move(page)};
}

bool Form::WithinLengths(const PostedFields& fields, const std::set<std::string>& inputPaths) const {
    for (const auto& path : inputPaths) {
        const Component* component = FindByPath(path);
        const std::string* value = Field(fields, path);
        if (component == nullptr || value == nullptr)
            continue;
        const std::size_t limit = component->MaxPostedCharacters();
        if (limit > 0 && value->size() > limit && CharacterCount(*value) > limit)
            return false;
    }
    return true;
}

Form::PostResult Form::ApplyPostback(const PostedFields& fields) {
    const std::string* token = Field(fields, kTokenField);
    const auto found = token == nullptr ? renders_.end() : FindRender(*token);
    if (found == renders_.end())
        return PostResult::Stale;
    if (!WithinLengths(fields, *found->inputPaths))
        return PostResult::TooLong;
    // A token answers one post only: a replay of the same post is stale.
    const IssuedRender render = std::move(renders_[static_cast<std::size_t>(found - renders_.cbegin())]);
    renders_.erase(found);
    const RenderedMeanings* meanings = render.meanings.get();
    if (const RenderedMeaning* state = MeaningIn(meanings, kPageStatePath))
        ReturnToPageState(*state);
    for (const auto& path : *render.inputPaths) {
        if (Component* component = FindByPath(path))
            component->ReadPostedValueFrom(Field(fields, path), MeaningIn(meanings, path));
    }
    const std::string* event = Field(fields, kEventField);
    if (event == nullptr || event->empty() || render.activePaths->count(*event) == 0)
        return PostResult::Accepted;
    if (Component* component = FindByPath(*event)) {
        const std::string* argument = Field(fields, kArgumentField);
        component->FireFrom(argument == nullptr ? std::string() : *argument, MeaningIn(meanings, *event));
    }
    return PostResult::Accepted;
}

} // namespace platform::web
