#!/usr/bin/env python3
"""Writes resources/chipinfo.cid, the chip file that ships with Korvanta.

Two sources of facts go in:
  * tools/data/pic-devices.tsv: one row per chip with sizes, device ID, configuration
    word count and blank values, OSCAL and bandgap flags and the DIP package;
  * gputils' device headers (p<chip>.inc): the configuration options with their masks,
    which become the LIST lines of the fuse editor.

The board codes (CORETYPE, ERASEMODE, POWERSEQUENCE, PROGRAMDELAY, PROGRAMTRIES,
OVERPROGRAM) come from the family table below; tools/README.md explains the convention.

Usage:
  tools/gen_chipinfo.py                 write resources/chipinfo.cid
  tools/gen_chipinfo.py --check [FILE]  check a chip file (default: the shipped one)
  tools/gen_chipinfo.py --compare       fail when the shipped file is not up to date
  tools/gen_chipinfo.py --help          all options
"""

import argparse
import collections
import os
import re
import sys

TOOLS_DIR = os.path.dirname(os.path.abspath(__file__))
REPO_DIR = os.path.dirname(TOOLS_DIR)
DEFAULT_FACTS = os.path.join(TOOLS_DIR, "data", "pic-devices.tsv")
DEFAULT_HEADERS = "/usr/share/gputils/header"
DEFAULT_OUTPUT = os.path.join(REPO_DIR, "resources", "chipinfo.cid")

MAX_LISTS = 34
BLANK_WORD = {12: 0x0FFF, 14: 0x3FFF, 16: 0xFFFF}

# ---------------------------------------------------------------------------------------------
# Families and their board codes
# ---------------------------------------------------------------------------------------------

Family = collections.namedtuple(
    "Family", "key coretype erasemode vpp_first delay tries overprogram")

# One row per programming family. delay: milliseconds per write cycle for flash parts; for
# EPROM parts (erase mode 0) the width of one programming pulse in units of 100 us.
# tries / overprogram: the EPROM pulse algorithm (up to `tries` pulses until the word
# reads back, then `overprogram` times as many extra pulses); 1 / 0 for flash.
FAMILIES = [
    Family("baseline-otp-osc", "BIT12_A", 0, False, 1, 8, 11),
    Family("baseline-otp", "BIT12_B", 0, False, 1, 25, 11),
    Family("baseline-flash", "BIT12_B", 6, False, 2, 1, 0),
    Family("baseline-flash-osc", "BIT14_H", 6, True, 2, 1, 0),
    Family("midrange-eprom", "BIT14_B", 0, False, 1, 25, 3),
    Family("midrange-classic", "BIT14_A", 1, False, 10, 1, 0),
    Family("midrange-bandgap", "BIT14_C", 3, True, 6, 1, 0),
    Family("midrange-intosc", "BIT14_D", 2, True, 5, 1, 0),
    Family("midrange-calwords", "BIT14_E", 4, True, 5, 1, 0),
    Family("midrange-8word", "BIT14_F", 2, False, 2, 1, 0),
    Family("midrange-noeeprom", "BIT14_G", 5, False, 2, 1, 0),
    Family("pic18-xx2", "BIT16_C", 7, False, 2, 1, 0),
    Family("pic18-1220", "BIT16_A", 7, True, 2, 1, 0),
    Family("pic18-2xxx", "BIT16_B", 7, True, 2, 1, 0),
]
FAMILY_BY_KEY = {f.key: f for f in FAMILIES}

# Which family a chip belongs to: the first rule whose core matches, whose flash flag
# matches (None = either) and whose pattern matches the whole name.
FAMILY_RULES = [
    (12, False, r"12C5\d\dA?|12CE5\d\d|16C505", "baseline-otp-osc"),
    (12, False, r"16C5\d[A-C]?", "baseline-otp"),
    (12, True, r"16F5[479]", "baseline-flash"),
    (12, True, r"12F5\d\d|16F50[56]", "baseline-flash-osc"),
    (14, False, r".*", "midrange-eprom"),
    (14, True, r"16C84|16F8[34]|16F84A|16F87[0-7]", "midrange-classic"),
    (14, True, r"12F6[27]9|12F675|16F630|16F676", "midrange-bandgap"),
    (14, True, r"16F62[78]A?|16F648A|16F81[89]|16F8[78]|16F7[3-7]7", "midrange-intosc"),
    (14, True, r"12F635|12F683|16F68\d|16F690|16F88\d|16F91\d", "midrange-calwords"),
    (14, True, r"16F87[3-7]A", "midrange-8word"),
    (14, True, r"16F7[2-7]|16F716", "midrange-noeeprom"),
    (16, True, r"18F[24][45][28]", "pic18-xx2"),
    (16, True, r"18F1[23]20|18F[24][23]20", "pic18-1220"),
    (16, True, r"18F[24]\d\d\d", "pic18-2xxx"),
]

# The chips offered in the chip selector out of the box (INCLUDE=Y); the rest are in the
# file with INCLUDE=N and can be switched on in the chip list editor.
POPULAR = set("""
    12C508A 12C509A 12F508 12F509 12F629 12F675 12F683
    16F54 16F57 16F505 16C54C 16C71 16C711
    16F84 16F84A 16F627 16F628 16F627A 16F628A 16F648A 16F630 16F676 16F684 16F688 16F690
    16F716 16F73 16F74 16F76 16F77 16F87 16F88 16F818 16F819
    16F870 16F873 16F876 16F877 16F873A 16F874A 16F876A 16F877A 16F883 16F886 16F887
    18F1220 18F1320 18F252 18F452 18F258 18F458 18F2420 18F2520 18F4520
    18F2550 18F4550 18F2620 18F4620
""".split())


def family_of(row):
    for core, flash, pattern, key in FAMILY_RULES:
        if core == row.core and flash in (None, row.flash) and re.fullmatch(pattern, row.name):
            return FAMILY_BY_KEY[key]
    raise GenError(f"{row.name}: no family rule matches")


def socket_of(row):
    """SOCKETIMAGE keyword for the chip's DIP package; "0PIN" when the socket has no place."""
    if row.pins == 28:
        return {"N": "28NPIN", "W": "28WPIN"}.get(row.dip_width, "0PIN")
    return {8: "8PIN", 14: "14PIN", 18: "18PIN", 40: "40PIN"}.get(row.pins, "0PIN")


def power_of(family, socket):
    # Vpp line 2 feeds the small-chip position (8 and 14 pins); the program sends 2 as 1 in
    # ICSP mode, where Vpp always comes from the header.
    line = "2" if socket in ("8PIN", "14PIN") else "1"
    return f"VPP{line}VCC" if family.vpp_first else f"VCCVPP{line}"


class GenError(Exception):
    pass


# ---------------------------------------------------------------------------------------------
# The facts table
# ---------------------------------------------------------------------------------------------

Chip = collections.namedtuple(
    "Chip", "name core rom eeprom flash device_id config_words config_blank oscal bandgap "
            "pins dip_width")

FACT_COLUMNS = ["name", "core", "rom_words", "eeprom_bytes", "flash", "device_id",
                "config_words", "config_blank", "oscal", "bandgap", "pins", "dip_width"]


def read_facts(path):
    with open(path, encoding="ascii") as f:
        lines = f.read().splitlines()
    header = lines[0].split("\t")
    if header[:len(FACT_COLUMNS)] != FACT_COLUMNS:
        raise GenError(f"{path}: unexpected columns {header}")
    chips = []
    for number, line in enumerate(lines[1:], start=2):
        if not line.strip():
            continue
        cells = dict(zip(header, line.split("\t")))
        try:
            blank = cells["config_blank"]
            words = int(cells["config_words"])
            chip = Chip(
                name=cells["name"], core=int(cells["core"]), rom=int(cells["rom_words"], 16),
                eeprom=int(cells["eeprom_bytes"], 16), flash=cells["flash"] == "Y",
                device_id=int(cells["device_id"], 16), config_words=words,
                config_blank=[int(blank[i:i + 4], 16) for i in range(0, len(blank), 4)],
                oscal=cells["oscal"] == "Y", bandgap=cells["bandgap"] == "Y",
                pins=int(cells["pins"]), dip_width=cells["dip_width"])
        except (KeyError, ValueError) as e:
            raise GenError(f"{path}:{number}: {e}")
        if len(chip.config_blank) != words or len(blank) != 4 * words:
            raise GenError(f"{path}:{number}: config_blank does not hold {words} words")
        chips.append(chip)
    return chips


# ---------------------------------------------------------------------------------------------
# gputils device headers
# ---------------------------------------------------------------------------------------------

Symbol = collections.namedtuple("Symbol", "name value block")

SECTION_RE = re.compile(r";-----\s+(CONFIG\w*)\s+Options")
EQU_RE = re.compile(r"\s*(_\w+)\s+EQU\s+H'([0-9A-Fa-f]+)'")


def read_header(path):
    """The configuration options of a device header: {section name: [Symbol]}.

    Options stand under ";----- CONFIGx Options" and end at the next ";-----" line. A blank
    line separates two groups of options; `block` numbers these groups through the file."""
    sections = collections.OrderedDict()
    current = None
    block = 0
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.rstrip("\r\n")
            m = SECTION_RE.match(line)
            if m:
                current = sections.setdefault(m.group(1), [])
                block += 1
                continue
            if current is None:
                continue
            if line.startswith(";-----"):
                current = None
                continue
            m = EQU_RE.match(line)
            if m:
                current.append(Symbol(m.group(1), int(m.group(2), 16), block))
            elif not line.strip():
                block += 1
    return sections


def section_place(core, section):
    """(fuse word, shift) of a header section: the word it belongs to and where its bits
    stand in that word. PIC18 word n is CONFIGnH:CONFIGnL."""
    if core == 16:
        m = re.fullmatch(r"CONFIG(\d)([HL])", section)
        if not m:
            raise GenError(f"unexpected section {section}")
        return int(m.group(1)), 8 if m.group(2) == "H" else 0
    m = re.fullmatch(r"CONFIG(\d?)", section)
    if not m:
        raise GenError(f"unexpected section {section}")
    return int(m.group(1) or "1"), 0


def name_tokens(symbol_name, section):
    """The words of an option name without the leading "_" and a PIC18 "_1H" ending."""
    name = symbol_name[1:]
    suffix = "_" + section[len("CONFIG"):]
    if len(suffix) == 3 and name.endswith(suffix):
        name = name[:-3]
    return name.split("_")


def has_section_suffix(symbol_name, section):
    suffix = "_" + section[len("CONFIG"):]
    return len(suffix) == 3 and symbol_name.endswith(suffix)


def feature_key(tokens):
    # Old names put the feature last (_LP_OSC, _INTRC_OSC_NOCLKOUT); newer ones first.
    if "OSC" in tokens[1:]:
        return "OSC"
    return tokens[0]


Group = collections.namedtuple("Group", "section symbols")


def split_groups(section, symbols, width_mask):
    """Splits a section's options into groups of one setting each.

    A blank-line block is one group, except in the oldest headers, which put every option
    of a word into one block: there the block is split by the feature the names tell, and
    features whose bits overlap stay together."""
    blocks = collections.OrderedDict()
    for s in symbols:
        blocks.setdefault(s.block, []).append(s)
    groups = []
    for block in blocks.values():
        keys = collections.OrderedDict()
        for s in block:
            key = feature_key(name_tokens(s.name, section))
            keys.setdefault(key, [0, []])
            keys[key][0] |= ~s.value & width_mask
            keys[key][1].append(s)
        # Merge features whose bits overlap (aliases such as _FOSC_LP and _LP_OSC).
        merged = []  # [bits, [symbols]]
        empty = []
        for bits, syms in keys.values():
            if not bits:
                empty.extend(syms)
                continue
            joined = [m for m in merged if m[0] & bits]
            for m in joined:
                merged.remove(m)
                bits |= m[0]
                syms = m[1] + syms
            merged.append([bits, syms])
        if empty:
            if len(merged) != 1:
                raise GenError(f"{section}: cannot place {[s.name for s in empty]}")
            merged[0][1].extend(empty)
        order = {id(s): i for i, s in enumerate(block)}
        for bits, syms in merged:
            groups.append(Group(section, sorted(syms, key=lambda s: order[id(s)])))
    return groups


# Labels of the fuse lists, by the feature word of the option names.
LABELS = {
    "FOSC": "Oscillator", "OSC": "Oscillator",
    "WDTE": "WDT", "WDT": "WDT", "WDTEN": "WDT",
    "WDTPS": "WDT Postscaler",
    "PWRTE": "PWRTE", "PWRT": "PWRTE", "PWRTEN": "PWRTE",
    "CP": "Code Protect", "CPD": "Data EE Protect", "DATA": "Data EE Protect",
    "BOREN": "Brown-out Reset", "BODEN": "Brown-out Reset", "BOR": "Brown-out Reset",
    "BOD": "Brown-out Reset",
    "BORV": "Brown-out Voltage", "BODENV": "Brown-out Voltage", "VBOR": "Brown-out Voltage",
    "BOR4V": "Brown-out Voltage",
    "BORSEN": "BOR Software Enable",
    "MCLRE": "MCLR Pin", "MCLR": "MCLR Pin",
    "LVP": "Low Voltage Prog",
    "DEBUG": "Debugger",
    "WRT": "Flash Write Protect",
    "IESO": "Int/Ext Switchover",
    "FCMEN": "Fail-Safe Clock Mon", "FSCM": "Fail-Safe Clock Mon",
    "CCPMX": "CCP1 Mux", "CCP1": "CCP1 Mux",
    "CCP2MX": "CCP2 Mux", "CCP2": "CCP2 Mux",
    "XINST": "Extended Instr Set",
    "STVREN": "Stack Overflow Reset", "STVR": "Stack Overflow Reset",
    "PBADEN": "PORTB A/D", "PBAD": "PORTB A/D",
    "LPT1OSC": "Low Power Timer1",
    "PLLDIV": "PLL Prescaler",
    "CPUDIV": "CPU Clock Postscaler",
    "USBDIV": "USB Clock",
    "VREGEN": "USB Regulator",
    "ICPRT": "ICPORT",
    "OSCS": "Oscillator Switch",
    "BBSIZ": "Boot Block Size",
    "IOSCFS": "Int Osc Frequency",
    "MPEEN": "Memory Parity",
    "WUREN": "Wake-up Reset", "WURE": "Wake-up Reset",
    "CPB": "Code Protect Boot",
    "WRTC": "Write Protect Config", "WRTB": "Write Protect Boot",
    "WRTD": "Write Protect Data",
    "EBTRB": "Table Read Prot Boot",
}
BLOCK_FEATURES = {"CP": "Code Protect", "WRT": "Write Protect", "EBTR": "Table Read Prot"}


def label_of(feature):
    if feature in LABELS:
        return LABELS[feature]
    m = re.fullmatch(r"(CP|WRT|EBTR)(\d)", feature)
    if m:
        return f"{BLOCK_FEATURES[m.group(1)]} Blk {m.group(2)}"
    return feature


NAME_WORDS = {"ALL": "All", "HALF": "Half", "1FOURTH": "1/4", "UPPER": "Upper"}


def option_name(feature, tokens):
    if tokens == ["ON"]:
        return "Enabled"
    if tokens == ["OFF"]:
        return "Disabled"
    words = []
    for t in tokens:
        t = NAME_WORDS.get(t, t)
        if not words or words[-1] != t:  # "XT_XT" reads "XT"
            words.append(t)
    text = " ".join(words)
    if feature == "WDTPS" and re.fullmatch(r"\d+K?", text):
        return "1:" + text
    if feature == "CP" and text in ("50", "75"):
        return text + "%"
    if feature in ("BORV", "BODENV") and re.fullmatch(r"\d\d", text):
        return f"{text[0]}.{text[1]}V"
    m = re.fullmatch(r"BOR(\d)(\d)V", text)
    if m:
        return f"{m.group(1)}.{m.group(2)}V"
    return text


FuseList = collections.namedtuple("FuseList", "word label options feature")  # options: [(name, mask)]


def build_group_list(chip, group):
    """One fuse list from a group: one option per distinct mask, with the name of its first
    symbol that carries the group's feature word (aliases are skipped)."""
    word, shift = section_place(chip.core, group.section)
    width_mask = 0xFF if chip.core == 16 else BLANK_WORD[chip.core]
    symbols = group.symbols
    if chip.core == 16 and any(has_section_suffix(s.name, group.section) for s in symbols):
        symbols = [s for s in symbols if has_section_suffix(s.name, group.section)]
    tokens = {s.name: name_tokens(s.name, group.section) for s in symbols}
    firsts = collections.Counter(t[0] for t in tokens.values())
    feature, count = firsts.most_common(1)[0]
    if count < 2 and "OSC" in (feature_key(t) for t in tokens.values()):
        feature = "OSC"
    label = label_of(feature)
    # The write bits of the 16F87x are a write enable (erased: self-writes allowed); their
    # "_WRT_ENABLE_ON/OFF" names say so, while "_WRT_ON" or even "_WRT_ALL" do not.
    enable = [s for s in symbols if tokens[s.name] in (["WRT", "ENABLE", "ON"],
                                                       ["WRT", "ENABLE", "OFF"])]
    if feature == "WRT" and len(enable) == 2:
        symbols = enable
        tokens = {s.name: ["WRT"] + tokens[s.name][2:] for s in symbols}
        label = "Flash Write Enable"
    by_value = collections.OrderedDict()
    for s in symbols:
        by_value.setdefault(s.value, []).append(s)
    bits = 0
    options = []
    for value, syms in by_value.items():
        bits |= ~value & width_mask
        chosen = next((s for s in syms if tokens[s.name][0] == feature), None)
        if chosen is None:
            chosen = next((s for s in syms if feature in tokens[s.name]), syms[0])
        t = tokens[chosen.name]
        rest = [x for x in t if x != feature] if feature in t else t
        name = option_name(feature, rest or t)
        full = BLANK_WORD[chip.core]
        mask = (full & ~(width_mask << shift)) | ((value & width_mask) << shift)
        options.append((name, mask))
    return FuseList(word, label, options, feature), bits << shift


def merge_block_lists(lists, family):
    """Joins the lists CP0, CP1, ... (one bit each, one per memory block) into one list with
    an option for every combination of protected blocks."""
    members = [l for l in lists if re.fullmatch(family + r"\d", l.feature)]
    if len(members) < 2:
        return lists
    word = members[0].word
    if any(l.word != word or len(l.options) != 2 for l in members):
        raise GenError(f"cannot merge the {family} lists")
    # Per block: (mask that leaves it unprotected, mask that protects it).
    blocks = []
    for l in members:
        (n0, m0), (n1, m1) = l.options
        off, on = (m0, m1) if n0 == "Disabled" else (m1, m0)
        blocks.append((int(l.feature[len(family):]), off, on))
    options = []
    for combo in range(1 << len(blocks)):
        mask = BLANK_WORD[16]
        names = []
        for i, (number, off, on) in enumerate(blocks):
            if combo & (1 << i):
                mask &= on
                names.append(str(number))
            else:
                mask &= off
        if not names:
            name = "Disabled"
        elif len(names) == len(blocks):
            name = "All Blocks"
        else:
            name = ("Block " if len(names) == 1 else "Blocks ") + ",".join(names)
        options.append((name, mask))
    merged = FuseList(word, BLOCK_FEATURES[family], options, family)
    at = lists.index(members[0])
    rest = [l for l in lists if l not in members]
    rest.insert(at, merged)
    return rest


def blank_of(chip, word):
    return chip.config_blank[word - 1]


# The program builds a fuse word from its blank value with the bits of that word's lists
# raised, then ANDs in the chosen options' masks; so an option may need a bit that an erased
# chip reads as 0 (newer PIC18 parts: FCMEN, IESO, XINST, the internal oscillator settings,
# the 18F4550 clock dividers) and still be built as chosen. Set this to False for a program
# that ANDs masks into the plain blank word: such options are then left out, and so are lists
# left with nothing to choose.
OFFER_UNREACHABLE_OPTIONS = True


def finish_list(chip, fuse_list):
    """Puts the option that equals the erased chip first (a reset of the image and the
    Default button select the first option of every list), adding an "Erased" option when
    the header has none for the blank value of the list's bits (a reserved setting), and
    drops options the program cannot build. None when no choice is left."""
    full = BLANK_WORD[chip.core]
    bits = 0
    for _, mask in fuse_list.options:
        bits |= ~mask & full
    want = blank_of(chip, fuse_list.word) & bits
    first = [o for o in fuse_list.options if o[1] & bits == want]
    if len(first) > 1:
        raise GenError(f"{chip.name}: list {fuse_list.label} has two options for the blank value")
    if not first:
        first = [("Erased", (full & ~bits) | want)]
    rest = [o for o in fuse_list.options if o is not first[0]
            and (OFFER_UNREACHABLE_OPTIONS or not o[1] & bits & ~want)]
    if not rest:
        return None
    return fuse_list._replace(options=first + rest)


def build_fuse_lists(chip, sections):
    width_mask = 0xFF if chip.core == 16 else BLANK_WORD[chip.core]
    lists = []
    seen_bits = collections.defaultdict(int)
    for section, symbols in sections.items():
        word, _ = section_place(chip.core, section)
        if word > chip.config_words:
            raise GenError(f"{chip.name}: header has {section}, facts say {chip.config_words} words")
        for group in split_groups(section, symbols, width_mask):
            fuse_list, bits = build_group_list(chip, group)
            if len(fuse_list.options) < 2:
                continue  # nothing to choose
            if seen_bits[word] & bits:
                raise GenError(f"{chip.name}: {fuse_list.label} shares bits with another list")
            seen_bits[word] |= bits
            lists.append(fuse_list)
    lists = [l for l in (finish_list(chip, l) for l in lists) if l]
    for family in ("EBTR", "WRT", "CP"):
        if len(lists) <= MAX_LISTS:
            break
        lists = [l for l in (finish_list(chip, l) for l in merge_block_lists(lists, family)) if l]
    if len(lists) > MAX_LISTS:
        raise GenError(f"{chip.name}: {len(lists)} fuse lists, at most {MAX_LISTS} fit")
    labels = collections.Counter(l.label for l in lists)
    for label, count in labels.items():
        if count > 1:
            raise GenError(f"{chip.name}: two lists named {label}")
    return lists


# ---------------------------------------------------------------------------------------------
# Entries
# ---------------------------------------------------------------------------------------------

def yn(flag):
    return "Y" if flag else "N"


def entry_lines(chip, header_dir):
    family = family_of(chip)
    socket = socket_of(chip)
    path = os.path.join(header_dir, f"p{chip.name.lower()}.inc")
    if not os.path.exists(path):
        raise GenError(f"{chip.name}: no header {path}")
    lists = build_fuse_lists(chip, read_header(path))
    lines = [
        f"CHIPNAME={chip.name}",
        f"INCLUDE={yn(chip.name in POPULAR)}",
        f"SOCKETIMAGE={socket}",
        f"ERASEMODE={family.erasemode}",
        f"FLASHCHIP={yn(chip.flash)}",
        f"POWERSEQUENCE={power_of(family, socket)}",
        f"PROGRAMDELAY={family.delay}",
        f"PROGRAMTRIES={family.tries}",
        f"OVERPROGRAM={family.overprogram}",
        f"CORETYPE={family.coretype}",
        f"ROMSIZE={chip.rom:04X}",
        f"EEPROMSIZE=00{chip.eeprom:04X}",
        "FUSEBLANK=" + "".join(f"{w:04X}" for w in chip.config_blank),
        # EPROM and OTP parts cannot have their code protection erased (windowed parts
        # neither: their protection bits are shielded from UV light).
        f"CPWARN={yn(not chip.flash)}",
        f"CALWORD={yn(chip.oscal)}",
        f"BANDGAP={yn(chip.bandgap)}",
        f"ICSPONLY={yn(socket == '0PIN')}",
        f"CHIPID={chip.device_id:04X}",
    ]
    for n, l in enumerate(lists, start=1):
        if any(ch in text for text in [l.label] + [o[0] for o in l.options] for ch in '"&'):
            raise GenError(f"{chip.name}: a name in list {l.label} has a quote or an \"&\"")
        options = " ".join(f'"{name}"={mask:04X}' for name, mask in l.options)
        lines.append(f'LIST{n} FUSE{l.word} "{l.label}" {options}')
    return lines


def generate(facts_path, header_dir):
    chips = read_facts(facts_path)
    names = [c.name for c in chips]
    if len(set(n[:8] for n in names)) != len(names):
        raise GenError("two chips agree in their first 8 characters")
    lines = []
    for chip in chips:
        lines.extend(entry_lines(chip, header_dir))
        lines.append("")
    return lines


# ---------------------------------------------------------------------------------------------
# Checking a chip file: the loader's syntax check, then what the shipped file promises
# ---------------------------------------------------------------------------------------------

HEADER_KEYS = ["CHIPNAME=", "INCLUDE=", "SOCKETIMAGE=", "ERASEMODE=", "FLASHCHIP=",
               "POWERSEQUENCE=", "PROGRAMDELAY=", "PROGRAMTRIES=", "OVERPROGRAM=", "CORETYPE=",
               "ROMSIZE=", "EEPROMSIZE=", "FUSEBLANK=", "CPWARN=", "CALWORD=", "BANDGAP=",
               "ICSPONLY=", "CHIPID="]
SOCKETS = {"0PIN": 0, "8PIN": 1, "18PIN": 2, "28NPIN": 3, "28WPIN": 4, "40PIN": 5, "14PIN": 8}
POWERS = {"VCC": 0, "VCCVPP1": 1, "VCCVPP2": 2, "VCCFASTVPP1": 1, "VCCFASTVPP2": 2,
          "VPP1VCC": 3, "VPP2VCC": 4, "VPP1FASTVCC": 3, "VPP2FASTVCC": 4}
CORES = {"BIT16_C": 0, "BIT16_A": 1, "BIT16_B": 2, "BIT14_G": 3, "BIT12_A": 4, "BIT14_A": 5,
         "BIT14_B": 6, "BIT14_C": 7, "BIT14_D": 8, "BIT14_E": 9, "BIT14_F": 10, "BIT12_B": 11,
         "BIT14_H": 12}
HEX_DIGITS = set("0123456789abcdefABCDEF")


def upper_az(text):
    return "".join(chr(ord(ch) - 32) if "a" <= ch <= "z" else ch for ch in text)


def trim_spaces(text):
    return "".join(ch for ch in text if 0x20 < ord(ch) < 0x80)


def hex_number(text):
    """Value of a hex number of 0 to 6 digits ("" is 0), or None."""
    if len(text) > 6 or any(ch not in HEX_DIGITS for ch in text):
        return None
    return int(text, 16) if text else 0


def decimal(text):
    if re.fullmatch(r"[+-]?\d+", text):
        return int(text)
    return None


def extract_next_word(text):
    """(word, rest): skips bytes up to 0x20, takes the word up to a space; a control byte
    ending the word gives an empty word and leaves the text as it was."""
    i = 0
    while i < len(text) and ord(text[i]) <= 0x20:
        i += 1
    j = i
    while j < len(text) and ord(text[j]) > 0x20:
        j += 1
    if j < len(text) and text[j] != " ":
        return "", text
    return text[i:j], text[j:]


def extract_item_name(text):
    """(name, rest) of a quoted text; name "" when there is none."""
    i = 0
    while i < len(text) and not (0x20 < ord(text[i]) < 0x80):
        i += 1
    text = text[i:]
    if not text or text[0] != '"':
        return "", text
    text = text[1:]
    end = text.find('"')
    if end <= 0:
        return "", text
    name = text[:end]
    text = text[end + 1:]
    i = 0
    while i < len(text) and not (0x20 < ord(text[i]) < 0x80):
        i += 1
    return name, text[i:]


def check_header_value(k, value, state):
    if k == 0:
        state["chip"] = value
        return True
    if k in (1, 4, 13, 14, 15, 16):
        return value in ("Y", "N")
    if k == 2:
        return value in SOCKETS
    if k == 3:
        return decimal(value) is not None and 0 <= decimal(value) <= 7
    if k == 5:
        return value in POWERS
    if k in (6, 7, 8):
        return decimal(value) is not None and decimal(value) != -1
    if k == 9:
        return value in CORES
    if k == 10:
        n = hex_number(value)
        return n is not None and n % 0x100 == 0 and n <= 0x8000
    if k == 11:
        n = hex_number(value[2:])
        return (len(value) >= 2 and all(ch in HEX_DIGITS for ch in value[:2])
                and n is not None and n <= 0x10000)
    if k == 12:
        groups = [value[i:i + 4] for i in range(0, len(value), 4)]
        if len(groups) not in (1, 2, 7):
            return False
        if any(len(g) != 4 or hex_number(g) is None for g in groups):
            return False
        state["fuses"] = len(groups)
        return True
    if k == 17:
        return hex_number(value) is not None
    return False


def check_list_line(line, state):
    word, rest = extract_next_word(line)
    word = word.upper()
    n = decimal(word[4:]) if decimal(word[4:]) is not None else 0
    if not (1 <= n <= MAX_LISTS and n == state["list"]):
        return False
    state["list"] += 1
    word, rest = extract_next_word(rest)
    word = word.upper()
    if not word.startswith("FUSE"):
        return False
    m = decimal(word[4:])
    if m is None or not 1 <= m <= state["fuses"]:
        return False
    label, rest = extract_item_name(rest)
    if not label or not rest:
        return False
    while rest:
        if len(rest) < 8:
            return False
        name, rest = extract_item_name(rest)
        if not name or "&" in name:
            return False
        if not rest.startswith("="):
            return False
        value, rest = extract_next_word(rest[1:])
        if len(value) == 4 and hex_number(value) is not None:
            continue
        if (len(value) == 9 and value[4] == "&" and hex_number(value[:4]) is not None
                and hex_number(value[5:]) is not None and state["fuses"] == 2):
            continue
        return False
    return True


def syntax_check(lines):
    """The loader's check: (-1, "") when valid, else (index of the first bad line, chip)."""
    state = {"chip": "", "list": 1, "fuses": 0}
    k = 0
    for index, raw in enumerate(lines):
        if k <= 17:
            line = trim_spaces(upper_az(raw))
            if not line.startswith(HEADER_KEYS[k]):
                return index, state["chip"]
            value = line[line.index("=") + 1:]
            if not value or not check_header_value(k, value, state):
                return index, state["chip"]
            k += 1
            continue
        word, _ = extract_next_word(raw)
        if not word.upper().startswith("LIST"):
            k, state["list"], state["fuses"] = 0, 1, 0
            continue
        if not check_list_line(raw, state):
            return index, state["chip"]
    return -1, ""


Entry = collections.namedtuple("Entry", "header lists")


def parse_entries(lines):
    """The entries of a file that passed the syntax check: header values by key and LIST
    lines as (fuse word, label, [(name, value text)])."""
    entries = []
    i = 0
    while i < len(lines):
        header = {}
        for k, key in enumerate(HEADER_KEYS):
            line = trim_spaces(upper_az(lines[i + k]))
            header[key[:-1]] = line[len(key):]
        i += 18
        lists = []
        while i < len(lines) and extract_next_word(lines[i])[0].upper().startswith("LIST"):
            _, rest = extract_next_word(lines[i])
            fuse, rest = extract_next_word(rest)
            label, rest = extract_item_name(rest)
            options = []
            while rest:
                name, rest = extract_item_name(rest)
                value, rest = extract_next_word(rest[1:])
                options.append((name, value))
            lists.append((int(fuse[4:]), label, options))
            i += 1
        i += 1  # separator
        entries.append(Entry(header, lists))
    return entries


def check_entry_lists(entry):
    """Problems with the fuse lists of one entry (empty list when none)."""
    problems = []
    name = entry.header["CHIPNAME"]
    core = entry.header["CORETYPE"]
    blank_word = 0xFFFF if CORES[core] <= 2 else (0x0FFF if CORES[core] in (4, 11, 12) else 0x3FFF)
    text = entry.header["FUSEBLANK"]
    blanks = [int(text[i:i + 4], 16) for i in range(0, len(text), 4)]
    used = collections.defaultdict(int)
    for number, (word, label, options) in enumerate(entry.lists, start=1):
        masks = [int(v[:4], 16) for _, v in options if "&" not in v]
        bits = 0
        for m in masks:
            bits |= blank_word ^ (m & blank_word)
        want = blanks[word - 1] & bits
        seen = [m & bits for m in masks]
        if want not in seen:
            problems.append(f"{name}: list {number} \"{label}\" has no option for the blank value")
        elif seen[0] != want:
            problems.append(f"{name}: list {number} \"{label}\" does not start with the blank value")
        if not OFFER_UNREACHABLE_OPTIONS and any(m & ~want for m in seen):
            problems.append(f"{name}: list {number} \"{label}\" has an option that sets a bit "
                            "the blank word does not have")
        if len(set(seen)) != len(seen):
            problems.append(f"{name}: list {number} \"{label}\" has two options with one value")
        if used[word] & bits:
            problems.append(f"{name}: list {number} \"{label}\" shares bits with another list")
        used[word] |= bits
    return problems


def check_file(lines):
    """All problems of a chip file (empty list when it is fine)."""
    index, chip = syntax_check(lines)
    if index != -1:
        return [f"syntax error in line {index} (chip {chip!r}): {lines[index]!r}"]
    problems = []
    names = collections.Counter()
    for entry in parse_entries(lines):
        names[entry.header["CHIPNAME"][:8]] += 1
        problems.extend(check_entry_lists(entry))
    problems.extend(f"{n}: more than one entry" for n, c in names.items() if c > 1)
    if not any(True for e in parse_entries(lines) if e.header["INCLUDE"] == "Y"):
        problems.append("no entry has INCLUDE=Y")
    return problems


def read_lines(path):
    with open(path, "rb") as f:
        data = f.read().decode("latin-1")
    return re.split(r"\r\n|\r|\n", data[:-2] if data.endswith("\r\n") else
                    data[:-1] if data.endswith(("\r", "\n")) else data)


def main(argv):
    parser = argparse.ArgumentParser(description="Write or check Korvanta's chipinfo.cid.")
    parser.add_argument("--facts", default=DEFAULT_FACTS, help="facts table (tsv)")
    parser.add_argument("--headers", default=DEFAULT_HEADERS, help="gputils header folder")
    parser.add_argument("--output", default=DEFAULT_OUTPUT, help="chip file to write")
    parser.add_argument("--check", nargs="?", const=DEFAULT_OUTPUT, metavar="FILE",
                        help="check a chip file instead of writing one")
    parser.add_argument("--compare", action="store_true",
                        help="write nothing; fail when the output file differs from what "
                             "the generator makes")
    args = parser.parse_args(argv)
    try:
        if args.check:
            problems = check_file(read_lines(args.check))
            for p in problems:
                print(p, file=sys.stderr)
            if not problems:
                print(f"{args.check}: {len(parse_entries(read_lines(args.check)))} chips, fine")
            return 1 if problems else 0
        lines = generate(args.facts, args.headers)
        problems = check_file(lines[:-1])
        if problems:
            for p in problems:
                print(p, file=sys.stderr)
            return 1
        data = "".join(line + "\r\n" for line in lines[:-1]).encode("ascii")
        if args.compare:
            with open(args.output, "rb") as f:
                old = f.read()
            if old == data:
                print(f"{args.output}: up to date")
                return 0
            new_lines = data.decode("ascii").split("\r\n")
            old_lines = old.decode("latin-1").split("\r\n")
            at = next((i for i, (a, b) in enumerate(zip(old_lines, new_lines)) if a != b),
                      min(len(old_lines), len(new_lines)))
            print(f"{args.output} differs from the generator's output at line {at + 1}; "
                  f"run tools/gen_chipinfo.py", file=sys.stderr)
            return 1
        tmp = args.output + ".tmp"
        with open(tmp, "wb") as f:
            f.write(data)
        os.replace(tmp, args.output)
        print(f"{args.output}: {len(parse_entries(lines[:-1]))} chips written")
        return 0
    except GenError as e:
        print(f"error: {e}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
