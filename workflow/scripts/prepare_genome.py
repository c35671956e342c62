#!/usr/bin/env python3
"""Turn a user's genome file into the plain FASTA file that progressiveMauve reads.

    prepare_genome.py NAME INPUT OUT_FASTA OUT_INFO

INPUT is a FASTA or GenBank file, plain or gzip-compressed (recognised by its
content, not by its name). OUT_FASTA gets every record of INPUT in file order
(GenBank records become '>LOCUS_NAME' records with the ORIGIN sequence), so
progressiveMauve sees one genome whose records are concatenated as in INPUT.
OUT_INFO gets a two-line table: 'genome format records length' and the values,
length being the total sequence length over all records.

Exits 1 with a message on standard error when INPUT cannot be read, is neither
FASTA nor GenBank, holds no sequence or a sequence character that is not a
letter. Both outputs are written to temporary names and renamed at the end, so
a failure leaves neither behind.
"""
import gzip
import os
import sys

LINE = 80


class InputError(Exception):
    pass


def open_text(path):
    with open(path, "rb") as f:
        magic = f.read(2)
    if magic == b"\x1f\x8b":
        return gzip.open(path, "rt", encoding="latin-1", newline=None)
    return open(path, "rt", encoding="latin-1", newline=None)


def check_residues(seq, path, lineno):
    if not seq.isalpha() or not seq.isascii():
        bad = next(c for c in seq if not (c.isascii() and c.isalpha()))
        raise InputError(f"{path}: line {lineno}: unexpected character {bad!r} in the sequence")


def fasta_records(lines, path):
    """Yields (header, [sequence chunks]) for a FASTA file."""
    header, chunks = None, []
    for lineno, line in lines:
        line = line.rstrip("\r\n")
        if line.startswith(">"):
            if header is not None:
                yield header, chunks
            header, chunks = line[1:].strip(), []
            continue
        seq = "".join(line.split())
        if not seq:
            continue
        if header is None:
            raise InputError(f"{path}: line {lineno}: sequence before the first '>' header")
        check_residues(seq, path, lineno)
        chunks.append(seq)
    if header is not None:
        yield header, chunks


def genbank_records(lines, path):
    """Yields (LOCUS name, [sequence chunks]) for a GenBank file."""
    name, chunks, in_origin = None, [], False
    for lineno, line in lines:
        line = line.rstrip("\r\n")
        if line.startswith("LOCUS"):
            if name is not None:
                raise InputError(f"{path}: line {lineno}: LOCUS before the '//' that ends the previous record")
            fields = line.split()
            name = fields[1] if len(fields) > 1 else f"record_{lineno}"
            chunks, in_origin = [], False
        elif line.startswith("//"):
            if name is None:
                raise InputError(f"{path}: line {lineno}: '//' outside a record")
            yield name, chunks
            name, in_origin = None, False
        elif line.startswith("ORIGIN"):
            in_origin = True
        elif in_origin:
            seq = "".join(c for c in line if not c.isspace() and not c.isdigit())
            if seq:
                check_residues(seq, path, lineno)
                chunks.append(seq)
        elif name is None and line.strip():
            raise InputError(f"{path}: line {lineno}: text outside a GenBank record")
    if name is not None:
        raise InputError(f"{path}: the last record has no closing '//'")


def prepare(name, src, out_fasta, out_info):
    try:
        text = open_text(src)
    except OSError as e:
        raise InputError(f"cannot open {src}: {e.strerror or e}")
    with text:
        try:
            numbered = enumerate(text, 1)
            first = None
            for lineno, line in numbered:
                if line.strip():
                    first = (lineno, line)
                    break
            if first is None:
                raise InputError(f"{src}: the file is empty")
            if first[1].startswith(">"):
                fmt, parse = "FASTA", fasta_records
            elif first[1].startswith("LOCUS"):
                fmt, parse = "GenBank", genbank_records
            else:
                raise InputError(f"{src}: line {first[0]}: neither FASTA (starts with '>') "
                                 "nor GenBank (starts with 'LOCUS')")

            def lines():
                yield first
                yield from numbered

            records = length = 0
            tmp_fasta = out_fasta + ".part"
            with open(tmp_fasta, "w", encoding="latin-1") as out:
                for header, chunks in parse(lines(), src):
                    seq = "".join(chunks)
                    if not seq:
                        raise InputError(f"{src}: record '{header}' has no sequence")
                    records += 1
                    length += len(seq)
                    out.write(">" + header + "\n")
                    for i in range(0, len(seq), LINE):
                        out.write(seq[i:i + LINE] + "\n")
        except (OSError, EOFError, gzip.BadGzipFile) as e:
            raise InputError(f"error reading {src}: {e}")
    if records == 0:
        raise InputError(f"{src}: no sequence record found")
    tmp_info = out_info + ".part"
    with open(tmp_info, "w") as out:
        out.write("genome\tformat\trecords\tlength\n")
        out.write(f"{name}\t{fmt}\t{records}\t{length}\n")
    os.replace(tmp_fasta, out_fasta)
    os.replace(tmp_info, out_info)


def main(argv):
    if len(argv) != 5:
        print(__doc__.strip(), file=sys.stderr)
        return 1
    name, src, out_fasta, out_info = argv[1:]
    try:
        prepare(name, src, out_fasta, out_info)
    except InputError as e:
        for p in (out_fasta + ".part", out_info + ".part"):
            if os.path.exists(p):
                os.remove(p)
        print(f"prepare_genome: {name}: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
