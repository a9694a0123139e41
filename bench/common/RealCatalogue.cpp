#include "RealCatalogue.h"

#include "data/Dataset.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <string_view>
#include <vector>

namespace bench {
namespace {

// Words of titles and names as tags bring them, by script. Capitals and accents vary, so that
// a search that folds case finds what a plain one misses ("ÉCOLE" for "école").
constexpr std::string_view kLatin[] = {
    "Love", "Night", "the", "Blue", "Heart", "River", "Dancing", "Queen", "Summer", "Rain", "Golden",
    "Street", "Home", "Fire", "Dream", "Road", "Moon", "Sky", "of", "and", "My", "Your", "Baby",
    "école", "École", "ÉCOLE", "Café", "CAFÉ", "Über", "ÜBER", "Niño", "Ångström", "Straße", "Mötley",
    "Crüe", "Beyoncé", "Björk", "Sigur", "Rós", "Déjà", "vu", "L'été", "Noël", "Façade", "Élan",
    "Ça", "Plaisir", "d'amour", "Dvořák", "Łódź", "Ørsted", "São", "Paulo", "Corazón", "Canción",
    "Señorita", "Mañana", "Für", "Elise", "Fröhliche", "Garçon", "Où", "Æon", "Œuvre", "Ñandú",
    "Rock", "'n'", "Roll", "Simon", "&", "Garfunkel", "AC/DC", "Guns", "N'", "Roses", "<Intro>",
    "\"Live\"", "(Remix)", "[Demo]", "feat.", "-", "Vol.", "Pt.", "II", "Mix", "Edit", "Reprise",
};
constexpr std::string_view kCyrillic[] = {
    "Любовь", "Ночь", "Звезда", "по", "имени", "Солнце", "Кино", "Группа", "крови", "Песня", "ДДТ",
    "Осень", "Москва", "Белая", "Река", "Город", "Весна", "Последний", "Герой", "ВРЕМЯ", "и",
    "«Ленинград»", "Дождь", "Сердце", "Небо", "Ветер", "Мама", "Танцы", "Алиса",
};
constexpr std::string_view kGreek[] = {
    "Αγάπη", "Νύχτα", "Θάλασσα", "Καλημέρα", "Ελλάδα", "Τραγούδι", "Ήλιος", "ΟΝΕΙΡΟ", "Ζωή", "και",
    "Φεγγάρι", "Καρδιά", "Μουσική", "Βράδυ", "Αθήνα",
};
constexpr std::string_view kCjk[] = {
    "夜空", "东京", "愛してる", "さくら", "桜", "花火", "青春", "音楽", "月亮", "사랑", "노래", "の",
    "恋", "雨", "星", "光", "夢", "未来", "ありがとう", "世界", "故郷", "少年", "心", "海", "風",
    "「東京」", "〜", "（ライブ）",
};
constexpr std::string_view kArabicHebrew[] = {
    "حبيبي", "القمر", "ليل", "أغنية", "يا", "بحر", "שיר", "אהבה", "לילה", "ירושלים", "של", "זהב",
};

struct Script {
    const std::string_view* words;
    std::size_t count;
    int weight; // out of 100 artists
};
constexpr Script kScripts[] = {
    {kLatin, std::size(kLatin), 62},  {kCyrillic, std::size(kCyrillic), 13}, {kGreek, std::size(kGreek), 6},
    {kCjk, std::size(kCjk), 13},      {kArabicHebrew, std::size(kArabicHebrew), 6},
};
constexpr std::string_view kGenres[] = {"Rock", "Pop", "Jazz", "Classical", "Electronic", "Hip-Hop", "Folk",
                                        "Soundtrack", "Blues", "Metal", "R&B", "World", "Chanson", ""};
constexpr std::string_view kUsers[] = {"maria", "jean-luc", "olga", "kenji", "dimitra", "noa"};

class Words {
public:
    explicit Words(std::uint32_t seed) : random_(seed) {}
    std::uint32_t Below(std::uint32_t n) { return n ? random_() % n : 0; }

    const Script& PickScript() {
        int roll = int(Below(100));
        for (const Script& script : kScripts)
            if ((roll -= script.weight) < 0)
                return script;
        return kScripts[0];
    }
    // Up to `words` words of `script`, never past `bytes` (the column's width, and no cut
    // through a character), with a plain-Latin word now and then as mixed tags have.
    std::string Phrase(const Script& script, int words, std::size_t bytes) {
        std::string phrase;
        for (int i = 0; i < words; ++i) {
            const bool latin = Below(8) == 0;
            const std::string_view word =
                latin ? kLatin[Below(std::size(kLatin))] : script.words[Below(std::uint32_t(script.count))];
            const bool spaced = script.words != kCjk || latin || Below(3) == 0;
            if (phrase.size() + word.size() + 1 > bytes)
                break;
            if (!phrase.empty() && spaced)
                phrase += ' ';
            phrase += word;
        }
        return phrase.empty() ? std::string(script.words[0]) : phrase;
    }

private:
    std::mt19937 random_;
};

struct Artist {
    std::string name;
    std::vector<std::string> albums;
    const Script* script;
};

std::vector<Artist> MakeArtists(Words& words, int count) {
    std::vector<Artist> artists(static_cast<std::size_t>(count));
    for (Artist& artist : artists) {
        artist.script = &words.PickScript();
        artist.name = words.Phrase(*artist.script, 1 + int(words.Below(3)), 60);
        const int albums = 1 + int(words.Below(6));
        for (int a = 0; a < albums; ++a)
            artist.albums.push_back(words.Phrase(*artist.script, 1 + int(words.Below(4)), 48));
    }
    return artists;
}

std::string TwoDigits(std::uint32_t n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02u", n);
    return text;
}

} // namespace

std::string RealShapedAudioCatalogue(int rows, std::uint32_t seed) {
    Words words(seed);
    const std::vector<Artist> artists = MakeArtists(words, rows / 12 + 1);
    platform::data::Dataset audio;
    audio.LoadFromFile(std::filesystem::path(HALVIK_TEMPLATES_DIR) / "Audio.xml");
    for (int i = 0; i < rows; ++i) {
        const Artist& artist = artists[words.Below(std::uint32_t(artists.size()))];
        const std::string& album = artist.albums[words.Below(std::uint32_t(artist.albums.size()))];
        const std::string song = words.Phrase(*artist.script, 1 + int(words.Below(6)), 90);
        const std::uint32_t seconds = 60 + words.Below(480);
        const std::string fileName = TwoDigits(1 + words.Below(18)) + " - " + song + ".mp3";
        audio.Append();
        audio.FieldByName("Artist").SetString(artist.name);
        audio.FieldByName("Song").SetString(song);
        audio.FieldByName("Album").SetString(album);
        audio.FieldByName("Year").SetString(words.Below(10) ? std::to_string(1955 + words.Below(70)) : "");
        audio.FieldByName("Genre").SetString(std::string(kGenres[words.Below(std::size(kGenres))]));
        audio.FieldByName("Length").SetString(TwoDigits(seconds / 60) + ":" + TwoDigits(seconds % 60));
        audio.FieldByName("FileName").SetString(fileName);
        audio.FieldByName("FullPath").SetString("/home/" + std::string(kUsers[words.Below(std::size(kUsers))]) +
                                                "/Music/" + artist.name + "/" + album + "/" + fileName);
        audio.Post();
    }
    return audio.SaveToBytes();
}

} // namespace bench
