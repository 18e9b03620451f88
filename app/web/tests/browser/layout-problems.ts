// What is wrong with the page's layout as it stands, as a list of problems (empty when all is
// well): anything outside the window, the sidebar needing a scroll, the band cutting its
// greeting off, a toolbar that wraps, a dialog outside the window; on the week board, a block
// or the now line not at the height its time gives or outside its column, close blocks not
// side by side from the left; a month strip running its time into its title.
// Runs inside the page (passed to `page.evaluate`), so it uses nothing from outside. `now` is
// the wall time the page's clock shows (HH:MM) on `today` (YYYY-MM-DD); without it the now
// line's height is not checked.
export function layoutProblems({ today, now }: { today?: string; now?: string } = {}): string[] {
  const problems: string[] = [];
  const box = (element: Element) => element.getBoundingClientRect();
  const width = document.documentElement.clientWidth;
  const height = document.documentElement.clientHeight;
  const name = (element: Element) => `${element.tagName.toLowerCase()}.${[...element.classList].join('.')}`;
  const shown = (element: Element) => box(element).width > 0 && box(element).height > 0;
  const hours = (text: string) => {
    const match = /^(\d\d):(\d\d)/.exec(text);
    return match ? Number(match[1]) + Number(match[2]) / 60 : null;
  };
  const near = (a: number, b: number) => Math.abs(a - b) <= 1.5;

  const frame = 'aside *, main .toolbar *, .vista *, .week-head *, .month-board > *, .task-row, dialog[open] *';
  for (const element of document.querySelectorAll(frame)) {
    if (!shown(element) || element.closest('.scene')) continue;
    if (box(element).left < -1 || box(element).right > width + 1) problems.push(`${name(element)} reaches outside the window`);
  }
  if (document.documentElement.scrollWidth > width) problems.push('the page scrolls sideways');
  const aside = document.querySelector('aside');
  if (aside && aside.scrollHeight > aside.clientHeight + 1) problems.push('the sidebar needs scrolling');
  const vista = document.querySelector('.vista');
  for (const part of vista ? vista.querySelectorAll(':scope > :not(.scene), .greeting > *') : []) {
    if (box(part).top < box(vista!).top - 1 || box(part).bottom > box(vista!).bottom + 1) problems.push(`${name(part)} is cut off by the band`);
  }
  for (const toolbar of document.querySelectorAll('main .toolbar')) {
    const middles = [...toolbar.children].filter(shown).map((child) => box(child).top + box(child).height / 2);
    if (Math.max(...middles) - Math.min(...middles) > 4) problems.push(`${name(toolbar)} wraps`);
  }
  const dialog = document.querySelector('dialog[open]');
  if (dialog && (box(dialog).top < 0 || box(dialog).bottom > height)) problems.push('the dialog does not fit the window');

  const firstHour = document.querySelector('.week .hour');
  const hour = firstHour ? box(firstHour).height : 0;
  for (const column of document.querySelectorAll('.week .day')) {
    const c = box(column);
    const blocks = [...column.querySelectorAll<HTMLElement>('.event')].map((element) => ({ element, b: box(element), at: hours(element.title) }));
    for (const { element, b, at } of blocks) {
      if (at !== null && !near(b.top, c.top + Math.min(at, 23.82) * hour)) problems.push(`the block "${element.title}" is not at its time`);
      if (b.left < c.left - 1 || b.right > c.right + 1) problems.push(`the block "${element.title}" leaves its column`);
    }
    blocks.sort((x, y) => x.b.top - y.b.top);
    for (let i = 1; i < blocks.length; i++) {
      const earlier = blocks[i - 1]!;
      const later = blocks[i]!;
      if (later.b.top - earlier.b.top >= hour - 1) continue;
      if (!(earlier.b.right <= later.b.left + 1)) problems.push(`"${earlier.element.title}" and "${later.element.title}" do not stand side by side from the left`);
    }
    const line = column.querySelector('.now');
    if (line && today && column.getAttribute('aria-label') !== today) problems.push(`a now line in the column of ${column.getAttribute('aria-label')}`);
    if (line && now && !near(box(line).top, c.top + hours(now)! * hour)) problems.push(`the now line is not at ${now}`);
  }
  if (today && document.querySelector(`.week .day[aria-label="${today}"]`) && !document.querySelector(`.week .day[aria-label="${today}"] .now`)) {
    problems.push('no now line today');
  }

  const rtl = document.documentElement.dir === 'rtl';
  for (const strip of document.querySelectorAll<HTMLElement>('.month-board .strip')) {
    const time = box(strip.querySelector('.time')!);
    const title = box(strip.querySelector('.strip-title')!);
    if ((rtl ? time.left - title.right : title.left - time.right) < 2) problems.push(`the strip "${strip.title}" runs its time into its title`);
  }
  return problems;
}
