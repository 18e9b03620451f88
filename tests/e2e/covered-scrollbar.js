// Run in the real page by page-script at 820 x 620: opens the account panel, and once the
// pointer's wheel has scrolled it (so that its overlay scroll bar shows), opens the plans
// dialog over it from its Plans link; then stays until the test ends the program.
const settle = (ms = 100) => new Promise((resolve) => setTimeout(resolve, ms));
const until = async (test) => {
  for (let i = 0; i < 1500 && !test(); i++) await settle();
  if (!test()) throw new Error('the page did not get there');
};
await until(() => innerWidth === 820 && innerHeight === 620 && document.querySelector('aside button.sync'));
document.querySelector('aside button.sync').click();
await until(() => document.querySelector('dialog.panel[open] .plans-place button'));
let wheeled = false;
document.querySelector('dialog.panel').addEventListener('wheel', () => (wheeled = true), { once: true });
await until(() => wheeled);
await settle(300);
document.querySelector('dialog.panel .plans-place button').click();
await until(() => document.querySelector('dialog.plans[open]'));
// A pending timer keeps the script alive (a promise nothing refers to would be collected).
for (;;) await settle(1000);
