// Run in the real page by page-script on a workspace that follows the device's language: the
// language the window reports and the one the page took.
const settle = () => new Promise((resolve) => setTimeout(resolve, 300));
for (let i = 0; i < 200 && !document.querySelector('.board .add'); i++) await settle();
if (!document.querySelector('.board .add')) throw new Error('the planner did not show');
// The document's language is set by an effect, which runs after the frame that showed the
// planner: read once the next frames have come.
const afterFrame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
await afterFrame();
await afterFrame();
return JSON.stringify({ device: navigator.language, page: document.documentElement.lang, add: document.querySelector('.board .add').textContent });
