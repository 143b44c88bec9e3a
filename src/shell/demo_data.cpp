/*
 * Fills empty data files with a made-up sample: localities, players and one tournament with
 * venues, events, draws, court times and results. kvdemo_main checks the arguments, locks the
 * folder and calls make_demo_data, which points the data layer at the folder, creates or opens the
 * files and runs DemoBuilder inside one DataChange. The builder's order matters: entries are
 * picked from the players made before them, and court times and results need stored draws. Random
 * choices come from two generators with fixed seeds, while g_sample_day, set before the first
 * player is made, moves the dates. The first step that fails ends the build, and its reason is
 * handed back in DemoResult.
 */
#include "shell/demo_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <ostream>
#include <string_view>

#include "data/app_error.h"
#include "data/bytes.h"
#include "data/change.h"
#include "data/data_files.h"
#include "data/event_file.h"
#include "data/file_error.h"
#include "data/player_file.h"
#include "data/postcode_file.h"
#include "data/tourn_file.h"
#include "data/values.h"
#include "data/venue_file.h"
#include "draw/draw_menu.h"
#include "logic/draw_engines.h"
#include "logic/draw_matches.h"
#include "logic/draw_random.h"
#include "logic/progression.h"
#include "match/allocation.h"
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "platform/history.h"
#include "platform/host.h"

namespace kv {

namespace {

// A small generator of its own, so the sample does not depend on the
// standard library's distributions.
class DemoRandom {
 public:
  // The seed is the whole starting state, so two generators with the same seed give the same
  // numbers in the same order. Each call to next moves the sequence on, which means that one extra
  // or missing draw changes everything drawn after it.
  explicit DemoRandom(uint64_t seed) : state_(seed) {}
  uint32_t next() {
    // A linear congruential step; the unsigned product wraps modulo 2^64, which is part of the
    // method.
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    // The high bits are taken because the low bits of such a generator repeat after short periods.
    // A shift by 33 leaves 31 bits, so the result also fits a non-negative int.
    return static_cast<uint32_t>(state_ >> 33);
  }
  // 0 .. n-1
  int below(int n) { return n <= 1 ? 0 : static_cast<int>(next() % static_cast<uint32_t>(n)); }
  // lo .. hi
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
  // below(100) gives 0 to 99, so percent(15) is true for 0 to 14. One number is used up whatever p
  // is, even for 0 or 100.
  bool percent(int p) { return below(100) < p; }
  // N is deduced from the table, so a table can grow without a count to keep in step. A changed
  // length also changes the remainder taken in below, and with it what the same seed picks.
  template <class T, size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(static_cast<int>(N))];
  }

 private:
  // Changed by next alone; the other methods reach it through that one.
  uint64_t state_;
};

// The same numbers as a source for the draw engine.
class DemoDrawSource final : public Random {
 public:
  // Keeps a reference, so the numbers an engine takes also advance the caller's generator, which
  // must outlive this object.
  explicit DemoDrawSource(DemoRandom& rng) : rng_(rng) {}
  // Ignored on purpose of the sequence: a reseed from the draw code would otherwise break the run
  // of numbers that the fixed seed gives.
  void seed(uint32_t) override {}
  // Keeps the low 15 bits of the number, so the engine sees 0 to 32767.
  int next() override { return static_cast<int>(rng_.next() & 0x7FFF); }

 private:
  // Shared with the builder and not copied; a copy would hand the same numbers out a second time
  // after the draw.
  DemoRandom& rng_;
};

// A fixed value, so runs repeat the same number sequence. The generator for the played event
// starts from this plus that event's number.
constexpr uint64_t kDemoSeed = 19990101;

// One row of the postcode file, and also a possible home for a player. A name may occur in several
// states, as HAMILTON does, so name and state are needed together to tell rows apart.
struct Locality {
  const char* name;
  const char* state;
  // Held as a number, so a leading zero is not kept: the Northern Territory rows have 800 where
  // the written form is 0800.
  int16_t postcode;
};

// clang-format off
const Locality kLocalities[] = {
    // New South Wales
    {"SYDNEY", "NSW", 2000}, {"HAYMARKET", "NSW", 2000}, {"THE ROCKS", "NSW", 2000},
    {"SURRY HILLS", "NSW", 2010}, {"DARLINGHURST", "NSW", 2010}, {"POTTS POINT", "NSW", 2011},
    {"PADDINGTON", "NSW", 2021}, {"BONDI JUNCTION", "NSW", 2022}, {"BONDI BEACH", "NSW", 2026},
    {"DOUBLE BAY", "NSW", 2028}, {"ROSE BAY", "NSW", 2029}, {"VAUCLUSE", "NSW", 2030},
    {"RANDWICK", "NSW", 2031}, {"KINGSFORD", "NSW", 2032}, {"MAROUBRA", "NSW", 2035},
    {"GLEBE", "NSW", 2037}, {"ANNANDALE", "NSW", 2038}, {"BALMAIN", "NSW", 2041},
    {"NEWTOWN", "NSW", 2042}, {"ERSKINEVILLE", "NSW", 2043}, {"HABERFIELD", "NSW", 2045},
    {"FIVE DOCK", "NSW", 2046}, {"DRUMMOYNE", "NSW", 2047}, {"STANMORE", "NSW", 2048},
    {"PETERSHAM", "NSW", 2049}, {"NORTH SYDNEY", "NSW", 2060}, {"KIRRIBILLI", "NSW", 2061},
    {"CAMMERAY", "NSW", 2062}, {"NORTHBRIDGE", "NSW", 2063}, {"ARTARMON", "NSW", 2064},
    {"CROWS NEST", "NSW", 2065}, {"LANE COVE", "NSW", 2066}, {"CHATSWOOD", "NSW", 2067},
    {"WILLOUGHBY", "NSW", 2068}, {"ROSEVILLE", "NSW", 2069}, {"LINDFIELD", "NSW", 2070},
    {"KILLARA", "NSW", 2071}, {"GORDON", "NSW", 2072}, {"PYMBLE", "NSW", 2073},
    {"TURRAMURRA", "NSW", 2074}, {"ST IVES", "NSW", 2075}, {"WAHROONGA", "NSW", 2076},
    {"HORNSBY", "NSW", 2077}, {"MOSMAN", "NSW", 2088}, {"NEUTRAL BAY", "NSW", 2089},
    {"CREMORNE", "NSW", 2090}, {"MANLY", "NSW", 2095}, {"DEE WHY", "NSW", 2099},
    {"BROOKVALE", "NSW", 2100}, {"NARRABEEN", "NSW", 2101}, {"MONA VALE", "NSW", 2103},
    {"AVALON BEACH", "NSW", 2107}, {"PALM BEACH", "NSW", 2108}, {"GLADESVILLE", "NSW", 2111},
    {"RYDE", "NSW", 2112}, {"CARLINGFORD", "NSW", 2118}, {"BEECROFT", "NSW", 2119},
    {"PENNANT HILLS", "NSW", 2120}, {"EPPING", "NSW", 2121}, {"EASTWOOD", "NSW", 2122},
    {"BURWOOD", "NSW", 2134}, {"STRATHFIELD", "NSW", 2135}, {"CONCORD", "NSW", 2137},
    {"HOMEBUSH", "NSW", 2140}, {"LIDCOMBE", "NSW", 2141}, {"AUBURN", "NSW", 2144},
    {"WESTMEAD", "NSW", 2145}, {"TOONGABBIE", "NSW", 2146}, {"SEVEN HILLS", "NSW", 2147},
    {"BLACKTOWN", "NSW", 2148}, {"PARRAMATTA", "NSW", 2150}, {"NORTH PARRAMATTA", "NSW", 2151},
    {"BAULKHAM HILLS", "NSW", 2153}, {"CASTLE HILL", "NSW", 2154}, {"KELLYVILLE", "NSW", 2155},
    {"DURAL", "NSW", 2158}, {"MERRYLANDS", "NSW", 2160}, {"GUILDFORD", "NSW", 2161},
    {"FAIRFIELD", "NSW", 2165}, {"CABRAMATTA", "NSW", 2166}, {"LIVERPOOL", "NSW", 2170},
    {"BANKSTOWN", "NSW", 2200}, {"MARRICKVILLE", "NSW", 2204}, {"ARNCLIFFE", "NSW", 2205},
    {"EARLWOOD", "NSW", 2206}, {"BEXLEY", "NSW", 2207}, {"KINGSGROVE", "NSW", 2208},
    {"ROCKDALE", "NSW", 2216}, {"KOGARAH", "NSW", 2217}, {"SANS SOUCI", "NSW", 2219},
    {"HURSTVILLE", "NSW", 2220}, {"MIRANDA", "NSW", 2228}, {"CRONULLA", "NSW", 2230},
    {"SUTHERLAND", "NSW", 2232}, {"ENGADINE", "NSW", 2233}, {"MENAI", "NSW", 2234},
    {"GOSFORD", "NSW", 2250}, {"WYONG", "NSW", 2259}, {"TERRIGAL", "NSW", 2260},
    {"THE ENTRANCE", "NSW", 2261}, {"CHARLESTOWN", "NSW", 2290}, {"MEREWETHER", "NSW", 2291},
    {"NEWCASTLE", "NSW", 2300}, {"HAMILTON", "NSW", 2303}, {"MAITLAND", "NSW", 2320},
    {"CESSNOCK", "NSW", 2325}, {"SINGLETON", "NSW", 2330}, {"MUSWELLBROOK", "NSW", 2333},
    {"TAMWORTH", "NSW", 2340}, {"ARMIDALE", "NSW", 2350}, {"MOREE", "NSW", 2400},
    {"PORT MACQUARIE", "NSW", 2444}, {"COFFS HARBOUR", "NSW", 2450}, {"GRAFTON", "NSW", 2460},
    {"BALLINA", "NSW", 2478}, {"LISMORE", "NSW", 2480}, {"BYRON BAY", "NSW", 2481},
    {"TWEED HEADS", "NSW", 2485}, {"WOLLONGONG", "NSW", 2500}, {"THIRROUL", "NSW", 2515},
    {"SHELLHARBOUR", "NSW", 2529}, {"KIAMA", "NSW", 2533}, {"BATEMANS BAY", "NSW", 2536},
    {"MORUYA", "NSW", 2537}, {"ULLADULLA", "NSW", 2539}, {"NOWRA", "NSW", 2541},
    {"BEGA", "NSW", 2550}, {"CAMPBELLTOWN", "NSW", 2560}, {"CAMDEN", "NSW", 2570},
    {"MITTAGONG", "NSW", 2575}, {"BOWRAL", "NSW", 2576}, {"MOSS VALE", "NSW", 2577},
    {"GOULBURN", "NSW", 2580}, {"YASS", "NSW", 2582}, {"YOUNG", "NSW", 2594},
    {"QUEANBEYAN", "NSW", 2620}, {"COOMA", "NSW", 2630}, {"ALBURY", "NSW", 2640},
    {"WAGGA WAGGA", "NSW", 2650}, {"GRIFFITH", "NSW", 2680}, {"LEETON", "NSW", 2705},
    {"DENILIQUIN", "NSW", 2710}, {"PENRITH", "NSW", 2750}, {"RICHMOND", "NSW", 2753},
    {"WINDSOR", "NSW", 2756}, {"ST MARYS", "NSW", 2760}, {"BLAXLAND", "NSW", 2774},
    {"KATOOMBA", "NSW", 2780}, {"LITHGOW", "NSW", 2790}, {"BATHURST", "NSW", 2795},
    {"ORANGE", "NSW", 2800}, {"DUBBO", "NSW", 2830}, {"MUDGEE", "NSW", 2850},
    {"PARKES", "NSW", 2870}, {"FORBES", "NSW", 2871}, {"BROKEN HILL", "NSW", 2880},
    // Australian Capital Territory
    {"CANBERRA", "ACT", 2600}, {"BARTON", "ACT", 2600}, {"DEAKIN", "ACT", 2600},
    {"YARRALUMLA", "ACT", 2600}, {"AINSLIE", "ACT", 2602}, {"DICKSON", "ACT", 2602},
    {"O'CONNOR", "ACT", 2602}, {"WATSON", "ACT", 2602}, {"FORREST", "ACT", 2603},
    {"GRIFFITH", "ACT", 2603}, {"KINGSTON", "ACT", 2604}, {"NARRABUNDAH", "ACT", 2604},
    {"CURTIN", "ACT", 2605}, {"GARRAN", "ACT", 2605}, {"PHILLIP", "ACT", 2606},
    {"WODEN", "ACT", 2606}, {"BRADDON", "ACT", 2612}, {"TURNER", "ACT", 2612},
    {"CHARNWOOD", "ACT", 2615}, {"HOLT", "ACT", 2615}, {"BELCONNEN", "ACT", 2617},
    {"BRUCE", "ACT", 2617}, {"GREENWAY", "ACT", 2900}, {"TUGGERANONG", "ACT", 2900},
    {"KAMBAH", "ACT", 2902}, {"WANNIASSA", "ACT", 2903}, {"BONYTHON", "ACT", 2905},
    {"CONDER", "ACT", 2906}, {"GUNGAHLIN", "ACT", 2912}, {"NGUNNAWAL", "ACT", 2913},
    {"AMAROO", "ACT", 2914},
    // Victoria
    {"MELBOURNE", "VIC", 3000}, {"SOUTHBANK", "VIC", 3006}, {"DOCKLANDS", "VIC", 3008},
    {"FOOTSCRAY", "VIC", 3011}, {"WILLIAMSTOWN", "VIC", 3016}, {"ALTONA", "VIC", 3018},
    {"SUNSHINE", "VIC", 3020}, {"WERRIBEE", "VIC", 3030}, {"MOONEE PONDS", "VIC", 3039},
    {"ESSENDON", "VIC", 3040}, {"CARLTON", "VIC", 3053}, {"BRUNSWICK", "VIC", 3056},
    {"COBURG", "VIC", 3058}, {"FITZROY", "VIC", 3065}, {"COLLINGWOOD", "VIC", 3066},
    {"NORTHCOTE", "VIC", 3070}, {"THORNBURY", "VIC", 3071}, {"PRESTON", "VIC", 3072},
    {"IVANHOE", "VIC", 3079}, {"BUNDOORA", "VIC", 3083}, {"HEIDELBERG", "VIC", 3084},
    {"GREENSBOROUGH", "VIC", 3088}, {"ELTHAM", "VIC", 3095}, {"KEW", "VIC", 3101},
    {"BALWYN", "VIC", 3103}, {"DONCASTER", "VIC", 3108}, {"RICHMOND", "VIC", 3121},
    {"HAWTHORN", "VIC", 3122}, {"CAMBERWELL", "VIC", 3124}, {"BOX HILL", "VIC", 3128},
    {"RINGWOOD", "VIC", 3134}, {"CROYDON", "VIC", 3136}, {"LILYDALE", "VIC", 3140},
    {"SOUTH YARRA", "VIC", 3141}, {"TOORAK", "VIC", 3142}, {"MALVERN", "VIC", 3144},
    {"MOUNT WAVERLEY", "VIC", 3149}, {"GLEN WAVERLEY", "VIC", 3150}, {"BELGRAVE", "VIC", 3160},
    {"CAULFIELD", "VIC", 3162}, {"OAKLEIGH", "VIC", 3166}, {"CLAYTON", "VIC", 3168},
    {"DANDENONG", "VIC", 3175}, {"PRAHRAN", "VIC", 3181}, {"ST KILDA", "VIC", 3182},
    {"ELWOOD", "VIC", 3184}, {"BRIGHTON", "VIC", 3186}, {"SANDRINGHAM", "VIC", 3191},
    {"CHELTENHAM", "VIC", 3192}, {"MENTONE", "VIC", 3194}, {"MORDIALLOC", "VIC", 3195},
    {"FRANKSTON", "VIC", 3199}, {"GEELONG", "VIC", 3220}, {"TORQUAY", "VIC", 3228},
    {"LORNE", "VIC", 3232}, {"WARRNAMBOOL", "VIC", 3280}, {"HAMILTON", "VIC", 3300},
    {"PORTLAND", "VIC", 3305}, {"MELTON", "VIC", 3337}, {"BALLARAT", "VIC", 3350},
    {"HORSHAM", "VIC", 3400}, {"SUNBURY", "VIC", 3429}, {"KYNETON", "VIC", 3444},
    {"CASTLEMAINE", "VIC", 3450}, {"DAYLESFORD", "VIC", 3460}, {"MILDURA", "VIC", 3500},
    {"BENDIGO", "VIC", 3550}, {"ECHUCA", "VIC", 3564}, {"SWAN HILL", "VIC", 3585},
    {"SHEPPARTON", "VIC", 3630}, {"WANGARATTA", "VIC", 3677}, {"WODONGA", "VIC", 3690},
    {"BRIGHT", "VIC", 3741}, {"BERWICK", "VIC", 3806}, {"PAKENHAM", "VIC", 3810},
    {"WARRAGUL", "VIC", 3820}, {"MORWELL", "VIC", 3840}, {"TRARALGON", "VIC", 3844},
    {"SALE", "VIC", 3850}, {"BAIRNSDALE", "VIC", 3875}, {"LAKES ENTRANCE", "VIC", 3909},
    {"MORNINGTON", "VIC", 3931}, {"ROSEBUD", "VIC", 3939}, {"SORRENTO", "VIC", 3943},
    {"LEONGATHA", "VIC", 3953},
    // Queensland
    {"BRISBANE", "QLD", 4000}, {"SPRING HILL", "QLD", 4000}, {"NEW FARM", "QLD", 4005},
    {"FORTITUDE VALLEY", "QLD", 4006}, {"ASCOT", "QLD", 4007}, {"HAMILTON", "QLD", 4007},
    {"CLAYFIELD", "QLD", 4011}, {"NUNDAH", "QLD", 4012}, {"SANDGATE", "QLD", 4017},
    {"REDCLIFFE", "QLD", 4020}, {"CHERMSIDE", "QLD", 4032}, {"ASPLEY", "QLD", 4034},
    {"ALBANY CREEK", "QLD", 4035}, {"ASHGROVE", "QLD", 4060}, {"THE GAP", "QLD", 4061},
    {"PADDINGTON", "QLD", 4064}, {"TOOWONG", "QLD", 4066}, {"ST LUCIA", "QLD", 4067},
    {"INDOOROOPILLY", "QLD", 4068}, {"KENMORE", "QLD", 4069}, {"WEST END", "QLD", 4101},
    {"WOOLLOONGABBA", "QLD", 4102}, {"ANNERLEY", "QLD", 4103}, {"MOOROOKA", "QLD", 4105},
    {"SUNNYBANK", "QLD", 4109}, {"LOGAN CENTRAL", "QLD", 4114}, {"MOUNT GRAVATT", "QLD", 4122},
    {"CAMP HILL", "QLD", 4152}, {"CARINDALE", "QLD", 4152}, {"CAPALABA", "QLD", 4157},
    {"CLEVELAND", "QLD", 4163}, {"BULIMBA", "QLD", 4171}, {"WYNNUM", "QLD", 4178},
    {"MANLY", "QLD", 4179}, {"BEENLEIGH", "QLD", 4207}, {"NERANG", "QLD", 4211},
    {"SOUTHPORT", "QLD", 4215}, {"SURFERS PARADISE", "QLD", 4217}, {"BROADBEACH", "QLD", 4218},
    {"BURLEIGH HEADS", "QLD", 4220}, {"COOLANGATTA", "QLD", 4225}, {"ROBINA", "QLD", 4226},
    {"IPSWICH", "QLD", 4305}, {"TOOWOOMBA", "QLD", 4350}, {"WARWICK", "QLD", 4370},
    {"STANTHORPE", "QLD", 4380}, {"DALBY", "QLD", 4405}, {"ROMA", "QLD", 4455},
    {"CABOOLTURE", "QLD", 4510}, {"CALOUNDRA", "QLD", 4551}, {"MOOLOOLABA", "QLD", 4557},
    {"MAROOCHYDORE", "QLD", 4558}, {"NAMBOUR", "QLD", 4560}, {"NOOSA HEADS", "QLD", 4567},
    {"GYMPIE", "QLD", 4570}, {"MARYBOROUGH", "QLD", 4650}, {"HERVEY BAY", "QLD", 4655},
    {"BUNDABERG", "QLD", 4670}, {"GLADSTONE", "QLD", 4680}, {"ROCKHAMPTON", "QLD", 4700},
    {"YEPPOON", "QLD", 4703}, {"EMERALD", "QLD", 4720}, {"LONGREACH", "QLD", 4730},
    {"MACKAY", "QLD", 4740}, {"AIRLIE BEACH", "QLD", 4802}, {"BOWEN", "QLD", 4805},
    {"AYR", "QLD", 4807}, {"TOWNSVILLE", "QLD", 4810}, {"MOUNT ISA", "QLD", 4825},
    {"INGHAM", "QLD", 4850}, {"INNISFAIL", "QLD", 4860}, {"CAIRNS", "QLD", 4870},
    {"PORT DOUGLAS", "QLD", 4877}, {"ATHERTON", "QLD", 4883},
    // South Australia
    {"ADELAIDE", "SA", 5000}, {"NORTH ADELAIDE", "SA", 5006}, {"PORT ADELAIDE", "SA", 5015},
    {"SEMAPHORE", "SA", 5019}, {"GRANGE", "SA", 5022}, {"HENLEY BEACH", "SA", 5022},
    {"GOODWOOD", "SA", 5034}, {"MARION", "SA", 5043}, {"GLENELG", "SA", 5045},
    {"BRIGHTON", "SA", 5048}, {"UNLEY", "SA", 5061}, {"BURNSIDE", "SA", 5066},
    {"NORWOOD", "SA", 5067}, {"KENSINGTON", "SA", 5068}, {"MAGILL", "SA", 5072},
    {"CAMPBELLTOWN", "SA", 5074}, {"PROSPECT", "SA", 5082}, {"TEA TREE GULLY", "SA", 5091},
    {"MODBURY", "SA", 5092}, {"SALISBURY", "SA", 5108}, {"ELIZABETH", "SA", 5112},
    {"GAWLER", "SA", 5118}, {"GOLDEN GROVE", "SA", 5125}, {"STIRLING", "SA", 5152},
    {"CHRISTIES BEACH", "SA", 5165}, {"NOARLUNGA", "SA", 5168}, {"VICTOR HARBOR", "SA", 5211},
    {"GOOLWA", "SA", 5214}, {"HAHNDORF", "SA", 5245}, {"MOUNT BARKER", "SA", 5251},
    {"MURRAY BRIDGE", "SA", 5253}, {"NARACOORTE", "SA", 5271}, {"MOUNT GAMBIER", "SA", 5290},
    {"RENMARK", "SA", 5341}, {"BERRI", "SA", 5343}, {"TANUNDA", "SA", 5352},
    {"NURIOOTPA", "SA", 5355}, {"CLARE", "SA", 5453}, {"PORT PIRIE", "SA", 5540},
    {"KADINA", "SA", 5554}, {"WALLAROO", "SA", 5556}, {"WHYALLA", "SA", 5600},
    {"PORT LINCOLN", "SA", 5606}, {"PORT AUGUSTA", "SA", 5700},
    // Western Australia
    {"PERTH", "WA", 6000}, {"NORTHBRIDGE", "WA", 6003}, {"EAST PERTH", "WA", 6004},
    {"WEST PERTH", "WA", 6005}, {"LEEDERVILLE", "WA", 6007}, {"SUBIACO", "WA", 6008},
    {"NEDLANDS", "WA", 6009}, {"CLAREMONT", "WA", 6010}, {"COTTESLOE", "WA", 6011},
    {"MOSMAN PARK", "WA", 6012}, {"KARRINYUP", "WA", 6018}, {"SCARBOROUGH", "WA", 6019},
    {"DUNCRAIG", "WA", 6023}, {"JOONDALUP", "WA", 6027}, {"BASSENDEAN", "WA", 6054},
    {"MIDLAND", "WA", 6056}, {"MORLEY", "WA", 6062}, {"WANNEROO", "WA", 6065},
    {"KALAMUNDA", "WA", 6076}, {"VICTORIA PARK", "WA", 6100}, {"BELMONT", "WA", 6104},
    {"GOSNELLS", "WA", 6110}, {"ARMADALE", "WA", 6112}, {"BATEMAN", "WA", 6150},
    {"SOUTH PERTH", "WA", 6151}, {"COMO", "WA", 6152}, {"APPLECROSS", "WA", 6153},
    {"FREMANTLE", "WA", 6160}, {"ROCKINGHAM", "WA", 6168}, {"MANDURAH", "WA", 6210},
    {"BUNBURY", "WA", 6230}, {"BUSSELTON", "WA", 6280}, {"MARGARET RIVER", "WA", 6285},
    {"ALBANY", "WA", 6330}, {"NORTHAM", "WA", 6401}, {"KALGOORLIE", "WA", 6430},
    {"ESPERANCE", "WA", 6450}, {"GERALDTON", "WA", 6530}, {"CARNARVON", "WA", 6701},
    {"KARRATHA", "WA", 6714}, {"PORT HEDLAND", "WA", 6721}, {"BROOME", "WA", 6725},
    // Tasmania
    {"HOBART", "TAS", 7000}, {"NORTH HOBART", "TAS", 7000}, {"BATTERY POINT", "TAS", 7004},
    {"SANDY BAY", "TAS", 7005}, {"NEW TOWN", "TAS", 7008}, {"MOONAH", "TAS", 7009},
    {"GLENORCHY", "TAS", 7010}, {"BELLERIVE", "TAS", 7018}, {"HOWRAH", "TAS", 7018},
    {"ROSNY PARK", "TAS", 7018}, {"KINGSTON", "TAS", 7050}, {"HUONVILLE", "TAS", 7109},
    {"NEW NORFOLK", "TAS", 7140}, {"SORELL", "TAS", 7172}, {"SWANSEA", "TAS", 7190},
    {"ST HELENS", "TAS", 7216}, {"KINGS MEADOWS", "TAS", 7249}, {"LAUNCESTON", "TAS", 7250},
    {"NEWSTEAD", "TAS", 7250}, {"PROSPECT", "TAS", 7250}, {"GEORGE TOWN", "TAS", 7253},
    {"SCOTTSDALE", "TAS", 7260}, {"DELORAINE", "TAS", 7304}, {"DEVONPORT", "TAS", 7310},
    {"ULVERSTONE", "TAS", 7315}, {"BURNIE", "TAS", 7320}, {"WYNYARD", "TAS", 7325},
    {"QUEENSTOWN", "TAS", 7467}, {"STRAHAN", "TAS", 7468},
    // Northern Territory
    {"DARWIN", "NT", 800}, {"CASUARINA", "NT", 810}, {"NIGHTCLIFF", "NT", 810},
    {"FANNIE BAY", "NT", 820}, {"PARAP", "NT", 820}, {"STUART PARK", "NT", 820},
    {"PALMERSTON", "NT", 830}, {"HUMPTY DOO", "NT", 836}, {"KATHERINE", "NT", 850},
    {"TENNANT CREEK", "NT", 860}, {"ALICE SPRINGS", "NT", 870}, {"NHULUNBUY", "NT", 880},
    {"JABIRU", "NT", 886},
};

// Picked with equal chance, whatever the position in the table. Some entries hold an apostrophe, a
// space, a hyphen or a full stop, so the sample also contains names that are not plain letters.
const char* const kSurnames[] = {
    "SMITH", "JONES", "WILLIAMS", "BROWN", "WILSON", "TAYLOR", "JOHNSON", "WHITE", "MARTIN",
    "ANDERSON", "THOMPSON", "NGUYEN", "THOMAS", "WALKER", "HARRIS", "LEE", "RYAN", "ROBINSON",
    "KELLY", "KING", "DAVIS", "WRIGHT", "EVANS", "ROBERTS", "GREEN", "HALL", "WOOD", "JACKSON",
    "CLARKE", "PATEL", "KHAN", "LEWIS", "JAMES", "PHILLIPS", "MITCHELL", "TURNER", "MURPHY",
    "O'BRIEN", "O'CONNOR", "MCDONALD", "MACKENZIE", "CAMPBELL", "STEWART", "SCOTT", "YOUNG",
    "ALLEN", "BAKER", "ADAMS", "NELSON", "HILL", "MOORE", "COOK", "MORRIS", "WARD", "BELL",
    "COOPER", "HUGHES", "EDWARDS", "PARKER", "COLLINS", "KENNEDY", "SULLIVAN", "RUSSELL",
    "GRAHAM", "FRASER", "REID", "ROSS", "MORGAN", "PRICE", "BENNETT", "GRAY", "SHAW", "HUNT",
    "LAWSON", "CHAN", "WONG", "LIU", "CHEN", "ZHANG", "WANG", "TRAN", "PHAM", "LE", "SINGH",
    "SHARMA", "KUMAR", "ROSSI", "RUSSO", "ESPOSITO", "BIANCHI", "ROMANO", "COSTA",
    "PAPADOPOULOS", "GEORGIOU", "NIKOLAIDIS", "MULLER", "SCHMIDT", "WEBER", "NOVAK", "KOWALSKI",
    "DE JONG", "VAN DER BERG", "JANSEN", "LARSEN", "HANSEN", "NIELSEN", "GARCIA", "MARTINEZ",
    "LOPEZ", "FERNANDEZ", "SILVA", "SANTOS", "PEREIRA", "MURRAY", "BURKE", "BYRNE", "QUINN",
    "DOYLE", "WALSH", "MCCARTHY", "FITZGERALD", "HOWARD", "FOSTER", "CARTER", "WATSON",
    "BARNES", "FISHER", "HENDERSON", "MARSHALL", "ELLIS", "WEBB", "HOLMES", "PEARCE", "OWEN",
    "PAYNE", "DIXON", "KNIGHT", "LLOYD", "MASON", "HARVEY", "HART", "HAYES", "BOYD",
    "ARMSTRONG", "BLACK", "DUNN", "GRANT", "KERR", "HOGAN", "POWER", "BARRY", "JOHNSTONE",
    "SMITH-JONES", "ST. JOHN",
};

// Must stay as long as kMen, 64 names each. random_player passes "percent(50) ? kWomen : kMen"
// straight to pick, and that expression is still an array only while both have the same type,
// length included; with different lengths both decay to pointers and pick no longer compiles.
const char* const kWomen[] = {
    "Emma", "Olivia", "Charlotte", "Mia", "Ava", "Chloe", "Sophie", "Grace", "Ruby", "Zoe",
    "Emily", "Isabella", "Amelia", "Lily", "Hannah", "Ella", "Sarah", "Jessica", "Rebecca",
    "Kate", "Lauren", "Megan", "Rachel", "Nicole", "Michelle", "Lisa", "Karen", "Susan",
    "Margaret", "Helen", "Jennifer", "Anne", "Catherine", "Elizabeth", "Mary", "Patricia",
    "Julie", "Tracey", "Kylie", "Natalie", "Amy", "Claire", "Fiona", "Alison", "Deborah",
    "Linda", "Joanne", "Melissa", "Samantha", "Jasmine", "Georgia", "Matilda", "Harriet", "Anh",
    "Mei", "Priya", "Ling", "Yuki", "Giulia", "Elena", "Sofia", "Maria", "Anne M.", "Mary-Kate",
};

// Tied to the length of kWomen: a name added here needs one added there as well.
const char* const kMen[] = {
    "Jack", "Oliver", "William", "Noah", "Thomas", "James", "Lucas", "Henry", "Ethan", "Samuel",
    "Liam", "Joshua", "Daniel", "Matthew", "Benjamin", "Ryan", "Nathan", "Luke", "Michael",
    "David", "John", "Peter", "Paul", "Mark", "Andrew", "Stephen", "Robert", "Richard",
    "Christopher", "Anthony", "Brian", "Kevin", "Gary", "Ian", "Craig", "Scott", "Adam",
    "Jason", "Shane", "Brett", "Darren", "Wayne", "Graham", "Neil", "Patrick", "Sean", "Hamish",
    "Angus", "Hugo", "Max", "Leo", "Minh", "Wei", "Raj", "Arjun", "Kenji", "Marco", "Luca",
    "Nikos", "Stefan", "Tomas", "Carlos", "J.R.", "Peter J.",
};

// Combined with kStreetKinds and a house number from 1 to 240, which gives addresses such as "17
// Wattle Crescent".
const char* const kStreets[] = {
    "George", "King", "Queen", "Victoria", "Albert", "Elizabeth", "Church", "High", "Station",
    "Park", "Railway", "Beach", "Bay", "Hill", "Ocean", "River", "Forest", "Wattle", "Banksia",
    "Acacia", "Jacaranda", "Waratah", "Hakea", "Grevillea", "Boronia", "Kookaburra", "Lyrebird",
    "Magpie", "Cook", "Flinders", "Bass", "Hume", "Sturt", "Mitchell", "Macquarie", "Darling",
    "Murray", "Lachlan", "Bellevue", "Seaview",
};

const char* const kStreetKinds[] = {
    "Street", "Road", "Avenue", "Crescent", "Place", "Parade", "Drive", "Court", "Lane",
    "Terrace", "Close", "Way",
};
// clang-format on

constexpr int kDemoPlayers = 320;

// The two-digit phone area code of a state.
const char* area_code(std::string_view state) {
  // The ACT shares its code with New South Wales, and Tasmania below shares one with Victoria.
  if (state == "NSW" || state == "ACT") return "02";
  if (state == "VIC" || state == "TAS") return "03";
  if (state == "QLD") return "07";
  // Of the states in kLocalities this leaves SA, WA and NT. A state not named above would end up
  // here too.
  return "08";
}

// Takes the field as an array reference, so its type still carries the size when it reaches
// set_text. A plain char pointer does not match this template.
template <size_t N>
void put(char (&field)[N], const std::string& text) {
  set_text(field, text);
}

// The three numbers are passed to snprintf whatever the format uses; surplus arguments are
// ignored. The format may therefore hold up to three int conversions and no other kind, and as it
// is not a literal at the call below, the callers have to keep to that.
std::string format(const char* f, int a, int b = 0, int c = 0) {
  char buf[64];
  // Cuts the text at 63 characters plus the terminator. The longest one made here, a mobile number
  // such as "0412 345 678", is far below that.
  std::snprintf(buf, sizeof buf, f, a, b, c);
  return buf;
}

// The sample is dated from the day it is made: its tournament starts that
// day, and the players' birth years move with it, so juniors stay juniors.
// Without a clock it is the day the sample was first written for.
struct SampleDay {
  int year = 2026;
  int month = 1;
  int day = 10;
};
constexpr int kSampleYear = 2026;  // the year the birth years below are written for
// Written once by make_demo_data before the builder runs, then read by year_shift and for the
// tournament's start date. Changing it halfway through would give players and tournament different
// years.
SampleDay g_sample_day;

// Finds the local day by adding the offset to the clock's seconds and splitting the sum as if it
// were UTC. With 22:30 UTC and an offset of ten hours the sum falls at 08:30 on the next day, and
// that is the day used. With no clock, or a time that cannot be split, the default day of
// SampleDay stands.
SampleDay today() {
  SampleDay out;
  Clock* clock = host().clock;
  if (clock == nullptr) return out;
  const int64_t wall = clock->wall_seconds();
  const std::time_t t = static_cast<std::time_t>(wall + clock->utc_offset(wall));
  std::tm tm{};
  if (gmtime_r(&t, &tm) == nullptr) return out;
  // struct tm counts years from 1900 and months from 0, so 126 and 0 become 2026 and 1.
  out.year = tm.tm_year + 1900;
  out.month = tm.tm_mon + 1;
  out.day = tm.tm_mday;
  return out;
}

// How far birth years move: 2 for a sample made in 2028, 0 in 2026, and negative when the clock is
// set to an earlier year.
int year_shift() {
  return g_sample_day.year - kSampleYear;
}

// Draws in a fixed order: band, year, month, day. The day comes last because its upper limit
// depends on the month and the year.
PackedDate random_birth(DemoRandom& rng) {
  // Juniors, open players and veterans, as a club's register has them.
  const int band = rng.below(10);
  // The bands 0 to 2 make 30 percent juniors, 3 to 7 half the players, and 8 and 9 the remaining
  // 20 percent. In 2028 the junior years 2005 to 2014 become 2007 to 2016.
  const int year = year_shift() + (band < 3   ? rng.between(2005, 2014)
                                   : band < 8 ? rng.between(1970, 2004)
                                              : rng.between(1946, 1969));
  const int month = rng.between(1, 12);
  // month_length is asked with the two-digit year as well as the month, so that the length of
  // February can follow the year.
  const int day = rng.between(1, month_length(month, year % 100));
  // The date is packed from a two-digit year: 2007 goes in as 7 and 1969 as 69.
  return make_date(year % 100, month, day);
}

// Takes the shift off again and compares two-digit years, so it has to agree with the junior band
// in random_birth. The caller leaves out a birth date of 0, which stands for none.
bool is_junior(PackedDate born) {
  // Born 2005 to 2014 in the sample's own year.
  const int yy = ((date_year(born) - year_shift()) % 100 + 100) % 100;
  // The sum above is brought back to 0 to 99 because % keeps the sign of its left side. With a
  // shift of 10, year 05 gives -5, then 95, and is no junior; year 24 gives 14 and is one. The
  // earliest birth year made is 1946 before the shift, so no veteran lands on 5 to 14.
  return yy >= 5 && yy <= 14;
}

// Builds one record without storing it. serial is the place the player will take, from 1, and
// fixes the identity number and the two top ranks; the rest comes from rng. Adding, removing or
// moving a draw in here changes this player and those after it.
PlayerRecord random_player(DemoRandom& rng, int serial) {
  PlayerRecord p;
  const bool woman = rng.percent(50);
  put(p.sname, rng.pick(kSurnames));
  put(p.gname, woman ? rng.pick(kWomen) : rng.pick(kMen));
  p.sex[0] = woman ? 'F' : 'M';
  // About one player in twenty has no birth date, stored as 0, so the sample also covers records
  // with that field unset.
  p.born = rng.percent(95) ? random_birth(rng) : 0;

  // Most players live near the tournament, the rest anywhere.
  constexpr int kCount = static_cast<int>(std::size(kLocalities));
  // The first choice ranges over the whole table. In 55 percent of the cases the loop below
  // replaces it, drawing until it hits an ACT row or QUEANBEYAN, so at least one such row must
  // stay in kLocalities or the loop would not end.
  const Locality* home = &kLocalities[rng.below(kCount)];
  if (rng.percent(55)) {
    do {
      home = &kLocalities[rng.below(kCount)];
    } while (std::strcmp(home->state, "ACT") != 0 && std::strcmp(home->name, "QUEANBEYAN") != 0);
  }
  const std::string street =
      std::to_string(rng.between(1, 240)) + " " + rng.pick(kStreets) + " " + rng.pick(kStreetKinds);
  // With a unit the address takes three lines, such as "Unit 12", the street and the locality.
  // Without one the locality moves up to the second line and addr3 is left as the record starts
  // out.
  if (rng.percent(15)) {
    put(p.addr1, format("Unit %d", rng.between(1, 40)));
    put(p.addr2, street);
    put(p.addr3, home->name);
  } else {
    put(p.addr1, street);
    put(p.addr2, home->name);
  }
  put(p.state, home->state);
  p.pcode = home->postcode;

  // The product is reduced before the addition: serial 1 gives 1002711 and serial 320 gives
  // 1867520. Up to 320 players the product stays below the modulus, so the numbers are distinct.
  // The other 40 percent keep the record's initial value.
  if (rng.percent(60)) p.player_id = static_cast<uint32_t>(1000000 + serial * 2711 % 8999999);
  const int rank = rng.below(100);
  // Serials 7 and 19 get I1 and I2 whatever was drawn, so the sample holds each of them once. Of
  // the others about one in ten gets N1 to N20, and the same N rank may come up more than once.
  if (serial == 7) {
    put(p.rank, "I1");
  } else if (serial == 19) {
    put(p.rank, "I2");
  } else if (rank < 10) {
    put(p.rank, format("N%d", rng.between(1, 20)));
  }
  // The area code follows the home state. The padding keeps both groups four digits wide, so 375
  // in the second one is written 0375.
  put(p.phone_ah, std::string("(") + area_code(home->state) + ") " +
                      format("%04d %04d", rng.between(2000, 9899), rng.between(0, 9999)));
  if (rng.percent(50))
    put(p.phone_bh, format("04%02d %03d %03d", rng.below(100), rng.below(1000), rng.below(1000)));
  // A junior gets a parent as contact even when a mobile number was made; only the others have
  // that number labelled. The test on phone_bh relies on the field starting out empty when no
  // number was put there.
  if (p.born != 0 && is_junior(p.born)) {
    put(p.contact1, std::string("Parent ") + rng.pick(rng.percent(50) ? kWomen : kMen));
  } else if (p.phone_bh[0] != 0) {
    put(p.contact2, "Mobile");
  }
  return p;
}

// A row of kEvents: add_event turns it into an event with entries, and draw_event reads the rest
// unless the kind is kNotDrawn. The rows are worked through in order on one shared generator, so
// moving or inserting a row changes the entries of those after it.
struct EventPlan {
  int number;
  const char* type;
  const char* sex;
  const char* name1;
  const char* name2;
  const char* abbrev;
  int entries;  // entries (pairs in doubles) to make
  // Must not be lower than entries, the number that add_event goes on to fill. The Women's Plate
  // uses its limit to the full, 16 of 16.
  uint16_t max_entries;
  // The draw made of it as the draw menu makes it (kNotDrawn: none), with
  // the engine's argument (the group size for round robin; 0 takes the
  // kind's own), after the first `seeds` entries were seeded in order.
  DrawKind kind;
  // Applies to the kind in this row only: run_engine gives a FIC added to the draw its own
  // default.
  int extra;
  int seeds;
  bool fic;  // a FIC added to that draw
};

// clang-format off
const EventPlan kEvents[] = {
    {1, "S", "M", "Men's Singles", "Open", "MS", 24, 32, DrawKind::kCompass, 0, 0, false},
    {2, "S", "F", "Women's Singles", "Open", "WS", 18, 32, DrawKind::kTa, 0, 0, true},
    {3, "D", "M", "Men's Doubles", "Open", "MD", 10, 16, DrawKind::kNotDrawn, 0, 0, false},
    {4, "D", "F", "Women's Doubles", "Open", "WD", 8, 16, DrawKind::kTa, 0, 2, false},
    {5, "D", "X", "Mixed Doubles", "Open", "XD", 12, 16, DrawKind::kNotDrawn, 0, 0, false},
    {6, "S", "M", "Men's Plate", "Round Robin", "MP", 12, 16, DrawKind::kRoundRobin, 4, 3, false},
    {7, "S", "M", "Men's Masters", "Open", "MM", 34, 48, DrawKind::kMasters, 0, 16, false},
    {8, "S", "F", "Women's Plate", "KEL", "WP", 16, 16, DrawKind::kKel, 0, 4, false},
};

// The numbers have to run in step with what venue_add answers, as add_tournament compares the two
// and gives up when they differ. kAllocations refers to venues by these numbers.
const VenueRecord kVenues[] = {
    {.number = 1, .name = "Central Tennis Centre", .abbrev = "CTC", .location = "Civic",
     .address1 = "14 Cooyong Street", .address2 = "Canberra City", .contact1 = "(02) 6201 0100",
     .contact2 = "Desk"},
    {.number = 2, .name = "Northside Courts", .abbrev = "NTH", .location = "Dickson",
     .address1 = "3 Antill Street", .address2 = "Dickson", .contact1 = "(02) 6201 0200"},
    {.number = 3, .name = "Lakeside Tennis Club", .abbrev = "LAKE", .location = "Yarralumla",
     .address1 = "Alexandrina Drive", .address2 = "Yarralumla", .contact1 = "(02) 6201 0300",
     .contact2 = "Club house"},
};
// clang-format on

// Matches given a venue, day, time and court: the knockout matches of one
// round, or the matches of one round robin group.
struct AllocationPlan {
  // Must name an event that kEvents has drawn, as allocate reads its stored draw for the matches.
  int event;
  int round;  // knockout: the round; round robin: the group
  int venue;
  int day;  // of the tournament, 1 = its first
  int hour;
  int slot_minutes;
  // At least 1, since allocate divides by it. With 1, as for the men's plate, each match gets a
  // time slot of its own.
  int courts;
};

// clang-format off
const AllocationPlan kAllocations[] = {
    {2, 1, 1, 1, 9,  90, 8},  // women's singles, first round
    {1, 1, 3, 1, 13, 90, 6},  // men's singles, first round
    {6, 1, 2, 2, 9,  90, 1},  // men's plate, group 1, one match after another
};
// clang-format on

// The event whose draw is played to its final, and the scores its
// matches are given (the winner's games first).
constexpr int kPlayedEvent = 4;
// Two numbers for each set, with zeros for sets not played: the second row reads 7-5, 3-6, 6-2.
// Being written from the winner's side, a row can be used whichever side wins.
const MatchResult kDemoScores[] = {
    {6, 3, 6, 4, 0, 0, 0, 0, 0, 0}, {7, 5, 3, 6, 6, 2, 0, 0, 0, 0}, {6, 2, 6, 1, 0, 0, 0, 0, 0, 0},
    {7, 6, 6, 4, 0, 0, 0, 0, 0, 0}, {4, 6, 6, 3, 7, 5, 0, 0, 0, 0},
};

// Builds the sample in files that are already open and empty, and counts what it stores in the
// caller's DemoResult. It undoes nothing itself after a failure: the caller's DataChange is then
// not committed. One object serves for one build.
class DemoBuilder {
 public:
  explicit DemoBuilder(DemoResult& out) : out_(out) {}

  // Each step runs only if the one before succeeded. The players must come before the tournament,
  // whose entries are picked from the pools that add_players fills.
  bool build() { return add_postcodes() && add_players() && add_tournament(); }

 private:
  // Returns false so that a step can record its reason and leave in one statement. Callers further
  // up just pass the false on, which keeps the first and most exact reason.
  bool fail(const std::string& why) {
    out_.failure = why;
    return false;
  }

  bool add_postcodes() {
    for (const Locality& l : kLocalities) {
      PostcodeRecord r;
      put(r.locality, l.name);
      put(r.state, l.state);
      r.postcode = l.postcode;
      // The rows are fixed, so trying again would not help: a result of 0 or less ends the build.
      if (postcode_add(r) <= 0)
        return fail(std::string("could not add the locality ") + l.name + " " + l.state);
      out_.postcodes++;
    }
    return true;
  }

  // Repeats until 320 players are stored, not for 320 attempts, because a random player may match
  // one who is there already.
  bool add_players() {
    int tries = 0;
    while (out_.players < kDemoPlayers) {
      // The limit of 1280 attempts keeps the loop finite should too many of the players be
      // refused.
      if (++tries > 4 * kDemoPlayers) return fail("could not add the players");
      // The serial is the count of stored players plus one, so a refused player is drawn afresh
      // under the same serial and none is skipped.
      PlayerRecord p = random_player(rng_, out_.players + 1);
      // Above 0 the answer is the new player's number, which goes into the pool of that sex below
      // for add_event to pick from.
      const int n = player_add(p);
      if (n < 0) return fail("the player file is full");
      if (n == 0) continue;  // that name, birth date and sex exist already
      out_.players++;
      (p.sex[0] == 'F' ? women_ : men_).push_back(n);
    }
    return true;
  }

  bool add_tournament() {
    TournamentRecord t;
    t.number = 1;
    put(t.title, "Capital Summer Open");
    // For a sample made on 10 January the tournament runs to 18 January, eight days after its
    // first.
    t.start_date = make_date(g_sample_day.year % 100, g_sample_day.month, g_sample_day.day);
    t.end_date = add_days(t.start_date, 8);
    put(t.state, "ACT");
    t.group = 3;
    t.print_flags = kPrintIndicateState | kPrintIndicateSeeds;
    // The rest of the build uses number 1 directly, so any other answer counts as a failure.
    if (tourn_add(t) != 1) return fail("could not add the tournament");
    out_.tournaments++;
    const std::optional<TournamentRecord> added = tourn_get(1);
    // The stored record is read back and made current before venues and events are opened; the
    // order is needed, as what is added next goes into the current tournament.
    if (!added || !tourn_make_current(*added) || !venue_open(1) || !event_load_all())
      return fail("could not open the new tournament");
    for (const VenueRecord& v : kVenues) {
      if (venue_add(v) != v.number) return fail(std::string("could not add the venue ") + v.name);
      out_.venues++;
    }
    for (const EventPlan& plan : kEvents) {
      if (!add_event(plan)) return false;
    }
    // The allocations wait until the events exist, because allocate picks its matches out of the
    // stored draws.
    for (const AllocationPlan& plan : kAllocations) {
      if (!allocate(plan)) return false;
    }
    return play_out(kPlayedEvent);
  }

  // Enters a result for every match of event n's main draw, round by
  // round, so that its final is decided: the better seed mostly wins.
  bool play_out(int n) {
    // Uses played_rng_ alone, so playing this event leaves the numbers for the others untouched.
    // It expects the event to have a stored draw.
    EventRecord e;
    e.number = static_cast<int16_t>(n);
    DrawData d;
    if (!event_get(e) || !event_load_draw(e, d))
      return fail("could not read the draw of event " + std::to_string(n));
    for (;;) {
      Draw m;
      // Decoded again on each pass, so that the list of ready matches follows from the results
      // stored so far. A winner moves on and makes a later match ready, until none is left and the
      // event is played out.
      if (!draw_decode(e, d, m))
        return fail("could not read the matches of event " + std::to_string(n));
      const std::vector<int> ready = ready_matches(m, false, true);
      if (ready.empty()) return true;
      const MatchKey key{false, ready.front()};
      MatchView view;
      if (!match_view(m, key, view))
        return fail("could not read a match of event " + std::to_string(n));
      // Turns a seed into a number that is higher for the better side: 99 for seed 1, 98 for seed
      // 2 and 0 for an unseeded side.
      const auto strength = [](const EntryRecord& side) {
        return side.seed > 0 ? 100 - side.seed : 0;
      };
      // The comparison is strict, so two unseeded sides count as a win for side 0 until the next
      // line has its say.
      int winner = strength(view.side[1]) > strength(view.side[0]) ? 1 : 0;
      // One match in four goes the other way. Seed 1 against an unseeded side (99 against 0)
      // therefore wins about three times in four.
      if (played_rng_.percent(25)) winner = 1 - winner;
      const ResultWrite w = store_result(e, d, key, winner, played_rng_.pick(kDemoScores));
      // Both the write and the answer are checked, since a match left without its result would
      // stay ready and be tried again for ever.
      if (!w.written || w.answer != ResultAnswer::kStored)
        return fail("could not store a result of event " + std::to_string(n));
      out_.results++;
    }
  }

  // Gives the plan's matches, from the highest number down, the courts of
  // its venue in turn, a new time slot once every court is taken.
  bool allocate(const AllocationPlan& plan) {
    EventRecord e;
    e.number = static_cast<int16_t>(plan.event);
    DrawData d;
    if (!event_get(e) || !event_load_draw(e, d))
      return fail("could not read the draw of event " + std::to_string(plan.event));
    Draw draw;
    // A draw that cannot be decoded does not end the step here: DrawMatches gets an empty one
    // beside the event, and its ok() decides.
    if (!draw_decode(e, d, draw)) draw = Draw{};
    DrawMatches m(e, draw, false);
    if (!m.ok()) return fail("could not read the matches of event " + std::to_string(plan.event));
    std::vector<MatchPlace> chosen;
    for (const MatchPlace& p : m.matches())
      if (p.round == plan.round) chosen.push_back(p);
    // Fixes the order in which the loop below hands out courts: index 0 is the match with the
    // highest number.
    std::sort(chosen.begin(), chosen.end(),
              [](const MatchPlace& a, const MatchPlace& b) { return a.number > b.number; });
    const PackedDate first_day = tourn_working().start_date;
    for (size_t k = 0; k < chosen.size(); ++k) {
      // Whole division gives the slot and the remainder the court. For the men's singles (13:00,
      // 90 minutes, 6 courts) match index 7 falls in slot 1, so at 780 + 90 = 870 minutes, which
      // is 14:30, on court 2.
      const int slot = static_cast<int>(k) / plan.courts;
      const int minutes = plan.hour * 60 + slot * plan.slot_minutes;
      MatchSchedule s;
      s.venue = static_cast<int16_t>(plan.venue);
      // Day 1 is the start date itself, hence the minus one. The date does not follow the minutes,
      // so a plan has to fit its slots in before midnight.
      s.date = add_days(first_day, plan.day - 1);
      s.time = make_time(minutes / 60, minutes % 60);
      s.court = static_cast<uint16_t>(1 + static_cast<int>(k) % plan.courts);
      if (!store_allocation(e, d, m, chosen[k], s))
        return fail("could not allocate a match of event " + std::to_string(plan.event));
      out_.allocated++;
    }
    return true;
  }

  // Stores the event first, because event_add_entry finds it by number, then enters random players
  // until the planned count is reached, and last draws it if the plan says so.
  bool add_event(const EventPlan& plan) {
    EventRecord e;
    e.number = static_cast<int16_t>(plan.number);
    put(e.type, plan.type);
    put(e.sex, plan.sex);
    put(e.name1, plan.name1);
    put(e.name2, plan.name2);
    put(e.abbrev, plan.abbrev);
    e.max_entries = plan.max_entries;
    if (!event_add(e)) return fail(std::string("could not add the event ") + plan.name1);
    out_.events++;
    const bool doubles = plan.type[0] == 'D';
    const char sex = plan.sex[0];
    int made = 0;
    int tries = 0;
    while (made < plan.entries) {
      // Refused picks count as well, so a pool too small for the event ends in a failure and not
      // in an endless loop. For 24 entries the limit is 1200 tries.
      if (++tries > 50 * plan.entries)
        return fail(std::string("could not fill the event ") + plan.name1);
      // In mixed doubles the first player's sex is drawn and the partner comes from the other
      // pool; in the other events both come from the pool of the event's sex.
      const int player = pick(sex == 'X' ? (rng_.percent(50) ? 'F' : 'M') : sex);
      int partner = 0;
      if (doubles) partner = pick(sex == 'X' ? (sex_of(player) == 'F' ? 'M' : 'F') : sex);
      const AppError rc = event_add_entry(plan.number, player, partner);
      // Expected now and then, since pick may return a player who has an entry already. Another
      // pick is made, and only the count of tries goes up.
      if (rc == AppError::kAlreadyEntered || rc == AppError::kNotEligible) continue;
      if (rc != AppError::kOk) {
        return fail(std::string("could not enter players in ") + plan.name1 + ": " +
                    app_error_text(rc));
      }
      made++;
      out_.entries++;
    }
    // An event that is to stay undrawn is finished once it has its entries.
    return plan.kind == DrawKind::kNotDrawn || draw_event(plan);
  }

  // Draws the event from its entry list and stores the draw, the event's
  // new figures and the tournament's totals, as the draw menu does; then
  // adds its FIC the same way when the plan has one.
  bool draw_event(const EventPlan& plan) {
    EventRecord e;
    e.number = static_cast<int16_t>(plan.number);
    DrawData stored;
    // Reads the event afresh: the entries were added by number after add_event filled its own
    // record, which does not show them.
    if (!event_get(e) || !event_load_draw(e, stored))
      return fail(std::string("could not read the entries of ") + plan.name1);
    EntryListBuild list = build_entry_list(e, stored);
    if (!list.ok) return fail(std::string("could not read the entries of ") + plan.name1);
    // Seeds follow the order of the entry list: with 3 seeds the first three entries get 1, 2 and
    // 3. A list shorter than that is seeded as far as it goes.
    for (int i = 0; i < plan.seeds && i < static_cast<int>(list.list.size()); ++i)
      list.list[static_cast<size_t>(i)].seed = static_cast<int16_t>(i + 1);
    if (!run_engine(plan, plan.kind, e, list.list, nullptr)) return false;
    out_.drawn++;
    if (!plan.fic) return true;
    // Read again because the draw has just been stored; the FIC engine works from that stored draw
    // and gets no entry list.
    if (!event_get(e) || !event_load_draw(e, stored))
      return fail(std::string("could not read the draw of ") + plan.name1);
    return run_engine(plan, DrawKind::kFic, e, {}, &stored);
  }

  // Looks up the engine for the kind, runs it on the list or on the stored draw, and saves what it
  // returns. A main draw passes nullptr for stored, and a FIC passes the draw it is added to.
  bool run_engine(const EventPlan& plan, DrawKind kind, const EventRecord& e,
                  std::span<EntryRecord> list, const DrawData* stored) {
    // The played event draws, and later plays, from a source of its own, so
    // that the rest of the sample stays as it was before it was added.
    DemoDrawSource source(plan.number == kPlayedEvent ? played_rng_ : rng_);
    DrawRandom draw_rng(source);
    const DrawEngine engine = draw_engine(kind);
    if (engine == nullptr) return fail(std::string("no engine draws ") + plan.name1);
    // The plan's argument counts only for its own kind and only when it is not 0. The Men's Plate
    // passes 4, while its neighbours with 0 take the engine's own value.
    const int extra = kind == plan.kind && plan.extra != 0 ? plan.extra : draw_engine_extra(kind);
    const DrawOutcome d = engine({e, list, stored, extra, 0, draw_rng});
    if (d.status != DrawStatus::kDrawn) return fail(std::string("could not draw ") + plan.name1);
    EventRecord drawn = d.event;
    if (!event_save_draw_counted(drawn, d.data(), d.change))
      return fail(std::string("could not store the draw of ") + plan.name1);
    return true;
  }

  // Picks with replacement, so the same player can come up again and the caller has to deal with
  // it. The pool must not be empty: below(0) gives 0, and there would be no element 0.
  int pick(char sex) {
    const std::vector<int>& pool = sex == 'F' ? women_ : men_;
    return pool[static_cast<size_t>(rng_.below(static_cast<int>(pool.size())))];
  }
  // Looks only through women_, so any number not found there counts as a man's. That suffices
  // because the callers pass numbers that came from pick.
  char sex_of(int player) const {
    for (int w : women_)
      if (w == player) return 'F';
    return 'M';
  }

  // Owned by the caller, who must keep it alive as long as the builder. Its player count is also
  // what add_players goes by.
  DemoResult& out_;
  DemoRandom rng_{kDemoSeed};
  // A second sequence, used for the draw and the results of the played event; its entries are
  // still picked with rng_.
  DemoRandom played_rng_{kDemoSeed + kPlayedEvent};
  std::vector<int> women_;
  std::vector<int> men_;
};

// make_demo_data compares the number found with a literal 5, so a name added here needs that test
// changed too.
const char* const kDataFileNames[] = {"PLAYER.DTA", "PLAYER.NDX", "TOURN.DTA", "POSTCODE.DTA",
                                      "POSTCODE.NDX"};

// A file counts when it can be opened for reading, so one that is there but unreadable is taken as
// missing. Each handle is closed at once, before the data layer opens the files itself.
int existing_data_files(const std::string& dir) {
  int n = 0;
  for (const char* name : kDataFileNames) {
    const FileHandle h = files().open_read(join_path(dir, name));
    if (h == kNoFile) continue;
    files().close(h);
    n++;
  }
  return n;
}

// Needs the files open, as it asks the indexes and the tournament records. One player, one
// locality or one stored tournament is enough to make the folder count as used.
bool holds_data() {
  if (!player_index().empty() || !postcode_index().empty()) return true;
  for (int t = 1; t <= kTournamentCount; ++t)
    if (tourn_get(t)) return true;
  return false;
}

}  // namespace

DemoResult make_demo_data(const std::string& dir) {
  // The sample is no edit of the user's: it leaves no history.
  const HistoryPause no_history;
  DemoResult out;
  // Checked before anything is changed: the work below switches the data folder and closes the
  // files at its end, which would pull them away from whoever has them open.
  if (player_is_open() || postcode_is_open() || tourn_is_open()) {
    out.failure = "the data files are open";
    return out;
  }
  const std::string folder = dir.empty() ? "." : dir;
  // The folder and the message sink belong to the whole process, so both are saved here and put
  // back at the end. From here on the function must not return early.
  const std::string saved_dir = data_dir();
  const DataMessageSink saved_sink = data_message_sink();
  // Collects messages for the caller. The lambda refers to the local result, so it must be
  // replaced by the saved sink before this function ends.
  set_data_message_sink([&out](std::string_view text) { out.messages.emplace_back(text); });
  set_data_dir(folder);

  g_sample_day = today();
  const int present = existing_data_files(folder);
  // Files are created only if none of the five was found. A folder that has some of them is left
  // to fail on opening, so nothing new is written beside existing data.
  if (present == 0 && !data_files_create()) {
    out.failure = "could not create the data files";
  } else if (!data_files_open()) {
    // With 0 found they were just created, and with 5 the set is whole, so the fault lies in
    // opening them. From 1 to 4, the message says that some are missing.
    out.failure = present == 0 || present == 5 ? "could not open the data files"
                                               : "some of the data files are missing";
  } else {
    if (holds_data()) {
      out.failure = "the data files hold data already";
    } else {
      // The whole sample is one change: the folder is filled, or left as
      // it was, and the disk is synced a few times rather than at every
      // player, entry and draw.
      DataChange change;
      // The change is committed only after a full build. It lives in this inner block, so it has
      // ended, committed or not, before the files are closed below.
      out.ok = DemoBuilder(out).build();
      if (out.ok && !change.commit()) {
        out.ok = false;
        out.failure = "could not store the sample";
      }
    }
    data_files_close();
  }

  set_data_dir(saved_dir);
  set_data_message_sink(saved_sink);
  return out;
}

// Returns 0 when the sample is made or help was asked for, 1 when it could not be made, and 2 for
// wrong arguments or a folder in use. Only the help text and the closing summary go to out.
int kvdemo_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Anything that starts with a dash is refused as a folder name, and so is a second argument.
  // Help is recognised in the first place only.
  if (args.size() > 1 || (!args.empty() && !args[0].empty() && args[0][0] == '-')) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
      out << "Usage: kvdemo [DIR]\n"
             "Fills empty kv data files in DIR (default: the current directory, created\n"
             "there when missing) with sample players, localities and a tournament.\n";
      return 0;
    }
    err << "Usage: kvdemo [DIR]\n";
    return 2;
  }
  const std::string dir = args.empty() ? "." : args[0];
  // Not while a kv works on the folder (a folder still to be made has none).
  if (lock_folder(dir).result == LockResult::kBusy) {
    err << "kvdemo: the data folder " << dir << " is in use by a kv\n";
    return 2;
  }
  const DemoResult r = make_demo_data(dir);
  // Released as soon as the work is over, before the outcome is looked at, so that both the
  // failing and the successful way out leave the folder unlocked.
  unlock_folder();
  // Printed even when the sample was made, so messages collected from the data layer along the way
  // are not lost.
  for (const std::string& m : r.messages) err << "kvdemo: " << m << "\n";
  if (!r.ok) {
    err << "kvdemo: " << dir << ": " << r.failure << "\n";
    return 1;
  }
  out << "kvdemo: " << dir << ": " << r.postcodes << " localities, " << r.players << " players, "
      << r.tournaments << " tournament with " << r.venues << " venues, " << r.events << " events ("
      << r.drawn << " drawn), " << r.entries << " entries and " << r.results << " results\n";
  return 0;
}

}  // namespace kv
